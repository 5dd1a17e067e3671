/*
 * Ties a main window to a loopback server and supplies the book replies. The constructor starts
 * the server, puts its address into both interface settings, scripts a default answer and marks
 * the current interface in the database, and only then shows the window. Both interfaces share one
 * server, so the request path decides which form of reply goes out. enter() and click() then drive
 * the window, and books() reads what reached the database.
 */
#include "support/LookupFixture.h"

#include "shared/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTest>

const QString LookupFixture::kAppId = QStringLiteral("10001");
const QString LookupFixture::kSign = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString LookupFixture::kAppCode = QStringLiteral("fedcba9876543210fedcba9876543210");
const QString LookupFixture::kAppKey = QStringLiteral("20240001");

namespace {
QByteArray jsonString(const QString& text)
{
    // A text is wrapped in an array for Qt to escape, then the brackets are cut off: 样书 becomes
    // ["样书"] and then "样书", with its quotes kept.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}
}  // namespace

LookupFixture::LookupFixture(const QString& interfaceName, Load load)
{
    if (!m_server.listen())
        qFatal("loopback server: %s", qPrintable(m_server.errorString()));
    const QString endpoint = m_server.url().toString();
    settings().interface1 = {endpoint, kAppId, kSign};
    settings().interface2 = {endpoint, kAppCode, kAppKey};
    m_server.setHandler([](const loopback::Request& request) {
        return loopback::Reply::json(request.path == "/isbn/query" ? bookReplyTwo(QStringLiteral("样书"))
                                                                   : bookReplyOne(QStringLiteral("样书")));
    });
    // The row with the given name gets 是 and the others 否, so a name that matches no row leaves
    // none current.
    m_main.folder().exec(QStringLiteral("update API set 当前接口 = case 接口名称 when ? then '是' else '否' end"),
                         {interfaceName});
    if (load == LoadNow)
        m_main.show();
}

void LookupFixture::enter(const QString& isbnBoxText)
{
    m_main.Text1()->setText(isbnBoxText);
    QTest::keyClick(m_main.Text1(), Qt::Key_Return);
}

void LookupFixture::click(const QString& isbnBoxText)
{
    m_main.Text1()->setText(isbnBoxText);
    m_main.Command2()->click();
}

QList<QStringList> LookupFixture::books()
{
    return m_main.folder().rows(QStringLiteral("select ISBN书号, 名称, 复本 from MainData order by ISBN书号"));
}

QByteArray LookupFixture::bookReplyOne(const QString& title, const QByteArray& extraFields)
{
    // extraFields lands inside the book object right after genus, so text that isn't empty must
    // begin with a comma.
    return R"({"showapi_res_error":"","showapi_res_id":"1","showapi_res_code":0,"showapi_fee_num":1,)"
           R"("showapi_res_body":{"ret_code":0,"remark":"","datas":[{"title":)" +
           jsonString(title) + R"(,"author":"钱锺书","publisher":"人民文学出版社","pubDate":"1991-02","page":359,)"
           R"("price":"19.00","img":"http://img.example/1.jpg","authorintro":"作者简介","gist":"内容简介","genus":"I246.5")" +
           extraFields + "}]}}";
}

QByteArray LookupFixture::bookReplyTwo(const QString& title, const QByteArray& extraFields)
{
    // Here page is a string and the book sits under data.details; bookReplyOne gives page as a
    // number, under showapi_res_body.datas.
    return R"({"code":200,"msg":"成功","taskNo":"1","data":{"details":[{"title":)" + jsonString(title) +
           R"(,"author":"钱锺书","publisher":"人民文学出版社","pubDate":"1991-02","page":"359","price":"19.00",)"
           R"("img":"http://img.example/1.jpg","authorintro":"作者简介","gist":"内容简介","genus":"I246.5")" +
           extraFields + "}]}}";
}
