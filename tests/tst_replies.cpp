// What the two data interfaces make of a reply: the found tests, the JSON reading rule, the field
// maps with their paths, and interface two's title rule. Replies are parsed from JSON text as the
// lookup parses them.
#include "support/TestMain.h"

#include "catalogue/IsbnInterface1.h"
#include "catalogue/IsbnInterface2.h"
#include "catalogue/JsonReading.h"

#include <QJsonArray>
#include <QJsonDocument>

using catalogue::IsbnInterface1;
using catalogue::IsbnInterface2;

namespace {

// JSON written with single quotes, which stand for double ones (keeps the tables readable).
QByteArray j(const char* text)
{
    // Every single quote is replaced, so a text passed through here cannot contain an apostrophe
    // of its own. It also takes fragments such as the opening half of a reply, since nothing is
    // parsed at this point.
    return QByteArray(text).replace('\'', '"');
}

// For a document whose root is an array, object() returns an empty object, so such a reply reaches
// the interfaces as one with no fields at all.
QJsonObject parse(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A typo in a table row must stop the run. Otherwise it would yield an empty object and pass
    // as a reply that is rightly not found.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", json.constData());
    return document.object();
}

// A reply of interface one / two around one book object.
QByteArray replyOne(const QByteArray& book)
{
    // The book is appended after j() has run, so it must already be valid JSON, and apostrophes
    // inside it survive.
    return j("{'showapi_res_code':0,'showapi_fee_num':1,'showapi_res_body':{'ret_code':0,'datas':[") + book +
           "]}}";
}
QByteArray replyTwo(const QByteArray& book)
{
    return j("{'code':200,'msg':'成功','data':{'details':[") + book + "]}}";
}

// Counts copies of the unit, not UTF-16 units: a character outside the basic plane repeated 50
// times gives a string of size 100.
QString repeat(const char* unit, int times)
{
    return QString::fromUtf8(unit).repeated(times);
}

}  // namespace

// Replies stay raw bytes in the tables and are parsed inside each test. The interfaces are built
// from an empty argument, and only found() and readBook() are called on them, so no lookup is
// sent.
class TestReplies : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Found means that the fee is a JSON number above zero and the body is present and not null.
    // What the body holds plays no part here; brokenPaths covers bodies that lead to no book.
    void foundTestOfInterfaceOne_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");
        QTest::newRow("fee 1, body object") << j("{'showapi_fee_num':1,'showapi_res_body':{}}") << true;
        // A fraction counts as a fee: truncating 0.5 to an integer before the comparison would
        // give 0 and turn this row false.
        QTest::newRow("fee 0.5, body array") << j("{'showapi_fee_num':0.5,'showapi_res_body':[]}") << true;
        QTest::newRow("fee 2, body text") << j("{'showapi_fee_num':2,'showapi_res_body':''}") << true;
        QTest::newRow("fee 0") << j("{'showapi_fee_num':0,'showapi_res_body':{'datas':[{}]}}") << false;
        QTest::newRow("fee negative") << j("{'showapi_fee_num':-1,'showapi_res_body':{}}") << false;
        QTest::newRow("fee missing") << j("{'showapi_res_body':{'datas':[{}]}}") << false;
        QTest::newRow("fee null") << j("{'showapi_fee_num':null,'showapi_res_body':{}}") << false;
        // No conversion takes place: a text of digits, like the boolean in the next row, is not a
        // number.
        QTest::newRow("fee as digits text") << j("{'showapi_fee_num':'1','showapi_res_body':{}}") << false;
        QTest::newRow("fee true") << j("{'showapi_fee_num':true,'showapi_res_body':{}}") << false;
        QTest::newRow("body null") << j("{'showapi_fee_num':1,'showapi_res_body':null}") << false;
        QTest::newRow("body missing") << j("{'showapi_fee_num':1}") << false;
        QTest::newRow("service error") << j("{'showapi_res_code':-1,'showapi_res_error':'签名错误','showapi_fee_num':0}") << false;
        QTest::newRow("top-level array") << j("[{'showapi_fee_num':1,'showapi_res_body':{}}]") << false;
    }

    void foundTestOfInterfaceOne()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);
        QCOMPARE(IsbnInterface1({}).found(parse(reply)), found);
    }

    // The message must equal 成功 exactly, with no trimming, and data must be present and not null.
    // A data of 0 still counts, because the test is for null and not for an empty or zero value.
    void foundTestOfInterfaceTwo_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");
        QTest::newRow("成功 with data") << j("{'msg':'成功','data':{'details':[]}}") << true;
        QTest::newRow("成功 with data 0") << j("{'msg':'成功','data':0}") << true;
        QTest::newRow("成功 with data null") << j("{'msg':'成功','data':null}") << false;
        QTest::newRow("成功 without data") << j("{'msg':'成功'}") << false;
        QTest::newRow("成功 and a blank") << j("{'msg':'成功 ','data':{}}") << false;
        QTest::newRow("a blank and 成功") << j("{'msg':' 成功','data':{}}") << false;
        QTest::newRow("other text") << j("{'msg':'查询失败','data':{}}") << false;
        QTest::newRow("msg missing") << j("{'data':{}}") << false;
        QTest::newRow("msg not a text") << j("{'msg':1,'data':{}}") << false;
    }

    void foundTestOfInterfaceTwo()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);
        QCOMPARE(IsbnInterface2({}).found(parse(reply)), found);
    }

    // The JSON reading rule, field by field, as both interfaces apply it.
    void readingRule_data()
    {
        // The value is raw JSON spliced into the book, which lets a row supply a number, null or a
        // container as well as a quoted text.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << j("'人民文学出版社'") << QStringLiteral("人民文学出版社");
        QTest::newRow("number 320") << QByteArray("320") << QStringLiteral("320");
        QTest::newRow("number 39.5") << QByteArray("39.5") << QStringLiteral("39.5");
        // Thirteen digits must come out as plain digits, not in exponent form such as 9.78702e+12.
        QTest::newRow("large integer") << QByteArray("9787020002207") << QStringLiteral("9787020002207");
        // QCOMPARE treats a null and an empty QString as equal, so the rows expecting QString()
        // only require that no text comes out.
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("blanks only") << j("'   '") << QString();
        QTest::newRow("empty") << j("''") << QString();
        QTest::newRow("blanks kept around a value") << j("'  三联书店 '") << QStringLiteral("  三联书店 ");
        // The doubled backslash leaves a JSON escape, which parses to a real tab. Testing for
        // blankness with trimmed() would break this row, since that strips tabs too.
        QTest::newRow("a tab is no blank") << j("'\\t'") << QStringLiteral("\t");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("object") << j("{'a':1}") << QString();
        QTest::newRow("array") << j("[1,2]") << QString();
    }

    void readingRule()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        const QByteArray book = j("{'publisher':") + value + "}";
        // Dereferencing without a check is fine here because the wrapper always puts an object
        // first in the list, whatever its publisher is.
        const BookRecord one = *IsbnInterface1({}).readBook(parse(replyOne(book)));
        const BookRecord two = *IsbnInterface2({}).readBook(parse(replyTwo(book)));
        QCOMPARE(one.publisher, text);
        QCOMPARE(two.publisher, text);
    }

    void fieldMaps()
    {
        // The page is a number, so it also goes through the reading rule and comes out as "359".
        // The isbn has no counterpart in the expected texts.
        const QByteArray book = j("{'title':' 围城 ','author':'钱锺书','publisher':'人民文学出版社','pubDate':'1991-02',"
                                  "'page':359,'img':'http://img.example/1.jpg','price':'19.00','authorintro':'钱锺书（1910-1998）',"
                                  "'gist':'围在城里的人想逃出来','genus':'I246.5','isbn':'9787020024759'}");
        const BookRecord one = *IsbnInterface1({}).readBook(parse(replyOne(book)));
        // The order is that of columns(), since the loop below gathers the texts in sequence.
        const QStringList expectedOne = {" 围城 ", "钱锺书", "人民文学出版社", "1991-02", "359", "http://img.example/1.jpg",
                                         "19.00", "", "钱锺书（1910-1998）", "围在城里的人想逃出来", "I246.5"};
        QStringList gotOne;
        for (const auto& [column, text] : one.columns())
            gotOne.append(text);
        QCOMPARE(gotOne, expectedOne);  // "keyword" missing: 关键词 empty; the title untrimmed

        const BookRecord two = *IsbnInterface2({}).readBook(parse(replyTwo(book)));
        QStringList gotTwo;
        for (const auto& [column, text] : two.columns())
            gotTwo.append(text);
        // The two maps agree except at two positions, counted from 0: the title at 0 and the
        // author's introduction at 8.
        QStringList expectedTwo = expectedOne;
        expectedTwo[0] = QStringLiteral("围城");  // trimmed
        expectedTwo[8] = QString();               // 作者简介 never read
        QCOMPARE(gotTwo, expectedTwo);
    }

    void titleRule_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored");
        const QString t99 = repeat("书", 99);
        const QString t100 = repeat("书", 100);
        const QString t250 = repeat("a", 250);
        QTest::newRow("99 stays whole") << t99 << t99;
        // 97 units plus three dots make 100 again, so the cut starts at a length of 100 and not
        // above it.
        QTest::newRow("100 is cut") << t100 << repeat("书", 97) + "...";
        QTest::newRow("250 is cut") << t250 << repeat("a", 97) + "...";
        // Untrimmed this is 2 + 99 + 3 = 104 units and would be cut, so trimming has to come
        // before the length test.
        QTest::newRow("99 once trimmed") << "  " + t99 + "   " << t99;
        QTest::newRow("blank") << QStringLiteral("    ") << QString();
        // "𠀀" is two UTF-16 units: 50 of them are 100 units, so the title is cut; keeping 97 units
        // would split the 49th, so 96 are kept.
        QTest::newRow("counted in UTF-16 units") << repeat("𠀀", 50) << repeat("𠀀", 48) + "...";
        // 49 pairs and one letter are 98 + 1 = 99 units, just under the limit.
        QTest::newRow("49 and a half pairs stay whole") << repeat("𠀀", 49) + "x" << repeat("𠀀", 49) + "x";
    }

    void titleRule()
    {
        QFETCH(QString, title);
        QFETCH(QString, stored);
        // QJsonDocument takes only an array or object as its root, so the title is wrapped in an
        // array and the two brackets are then stripped. This leaves a quoted, properly escaped
        // string.
        const QByteArray book = j("{'title':") + QJsonDocument(QJsonArray{title}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + "}";
        const BookRecord two = *IsbnInterface2({}).readBook(parse(replyTwo(book)));
        QCOMPARE(two.title, stored);
        // The surrogate case ends shorter than the rest: 96 units plus three dots are 99.
        QVERIFY(two.title.size() <= 100);
        // Interface one neither trims nor caps.
        QCOMPARE(IsbnInterface1({}).readBook(parse(replyOne(book)))->title,
                 catalogue::fieldText(QJsonValue(title)));
    }

    // Replies that pass the found test but whose path to the book breaks.
    void brokenPaths_data()
    {
        // Each row breaks both paths at the same step, one reply per interface.
        QTest::addColumn<QByteArray>("one");
        QTest::addColumn<QByteArray>("two");
        QTest::newRow("not an object") << j("{'showapi_fee_num':1,'showapi_res_body':'x'}")
                                       << j("{'msg':'成功','data':'x'}");
        QTest::newRow("list missing") << j("{'showapi_fee_num':1,'showapi_res_body':{}}")
                                      << j("{'msg':'成功','data':{}}");
        QTest::newRow("list not an array") << j("{'showapi_fee_num':1,'showapi_res_body':{'datas':{}}}")
                                           << j("{'msg':'成功','data':{'details':{}}}");
        QTest::newRow("list empty") << j("{'showapi_fee_num':1,'showapi_res_body':{'datas':[]}}")
                                    << j("{'msg':'成功','data':{'details':[]}}");
        // The list has an entry, so checking that it is not empty is not enough; the entry itself
        // must be an object.
        QTest::newRow("first not an object") << j("{'showapi_fee_num':1,'showapi_res_body':{'datas':[7]}}")
                                             << j("{'msg':'成功','data':{'details':[null]}}");
    }

    void brokenPaths()
    {
        QFETCH(QByteArray, one);
        QFETCH(QByteArray, two);
        // Checking found() first shows that the missing book comes from the broken path and not
        // from a reply already rejected. readBook() must then return nothing, not a blank record.
        QVERIFY(IsbnInterface1({}).found(parse(one)));
        QVERIFY(!IsbnInterface1({}).readBook(parse(one)));
        QVERIFY(IsbnInterface2({}).found(parse(two)));
        QVERIFY(!IsbnInterface2({}).readBook(parse(two)));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after the
// class.
SHELFWICK_TEST_MAIN(TestReplies)
#include "tst_replies.moc"
