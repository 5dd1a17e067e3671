/*
 * Redirects the program's global settings to a private account database and a loopback gateway,
 * and puts the saved settings back at the end. The gateway's last request is where tests read the
 * number and code a window sent. The free functions drive and inspect a window through its
 * controls' object names; box() and click() throw when a name is not found, and fill() and texts()
 * go through box().
 */
#include "support/AccountWindows.h"

#include "support/Ports.h"

#include "shared/MessageBox.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTest>
#include <QUrl>

#include <stdexcept>

const QString AccountWindows::gatewayAccount = QStringLiteral("shelfwick");
const QString AccountWindows::gatewayDigest = QStringLiteral("0123456789abcdef0123456789abcdef");

// The settings are copied before anything changes them, and the destructor writes that copy back.
// Since the settings are global, two of these alive at once must end in reverse order of their
// making.
AccountWindows::AccountWindows() : m_saved(settings())
{
    // The reply is set before listening starts, so even the first request gets it.
    m_gateway.setReply(loopback::Reply::text("0"));
    if (!m_gateway.listen())
        throw std::runtime_error("AccountWindows: the gateway cannot listen");
    settings().accountConnectionString = m_accounts.connectionString();
    settings().textMessageGateway = {m_gateway.url().toString(), gatewayAccount, gatewayDigest};
    MessageBox::clearShown();
    MessageBox::setOnShown(nullptr);
}

AccountWindows::~AccountWindows()
{
    // A handler that a test installed may refer to that test's own variables, so it must not
    // outlive the fixture.
    MessageBox::setOnShown(nullptr);
    settings() = m_saved;
}

void AccountWindows::stopAccountServer()
{
    // Only the port in the settings changes: "port=5432" becomes the number of a closed port. The
    // server and its rows stay untouched, which is why restarting is no more than putting the
    // original string back.
    settings().accountConnectionString = QString(m_accounts.connectionString())
                                             .replace(QRegularExpression(QStringLiteral("port=\\d+")),
                                                      QStringLiteral("port=%1").arg(closedLoopbackPort()));
}

void AccountWindows::restartAccountServer()
{
    settings().accountConnectionString = m_accounts.connectionString();
}

void AccountWindows::pointGatewayAtClosedPort()
{
    // The account and digest stay as they were. restartAccountServer() does not undo this; the old
    // endpoint returns with the destructor.
    settings().textMessageGateway.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort());
}

QString AccountWindows::lastNumber() const
{
    return QUrl::fromPercentEncoding(m_gateway.lastRequest().queryValue("m"));
}

QString AccountWindows::lastCode() const
{
    static const QRegularExpression code(QStringLiteral("注册验证码：(\\d{6})，"));
    const QString message = QUrl::fromPercentEncoding(m_gateway.lastRequest().queryValue("c"));
    // Without a match captured(1) is empty, so a message in other words gives the same result as
    // no message.
    return code.match(message).captured(1);
}

QString otherCode(const QString& code)
{
    QString other = code;
    // Only the last digit moves, and 9 wraps to 0 to keep six digits: "123456" gives "123457" and
    // "123459" gives "123450". The code must have at least six characters.
    other[5] = QLatin1Char(code.at(5) == QLatin1Char('9') ? '0' : char(code.at(5).toLatin1() + 1));
    return other;
}

int openConnections()
{
    // Qt lists a connection here until removeDatabase() takes its name away, so one that was
    // merely closed still counts.
    return int(QSqlDatabase::connectionNames().size());
}

bool hasRedPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The margins admit the blended edges of red letters. Pure red (255, 0, 0) passes,
            // while white (255, 255, 255) fails on green and black fails on red. One such pixel is
            // enough.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                return true;
        }
    }
    return false;
}

void verifyAccountWindowLayout(QWidget* w, const AccountWindowLayout& layout)
{
    auto* frame = w->findChild<QGroupBox*>(QStringLiteral("Frame1"));
    // A failed check returns from this function at once, so the lines below can use the frame
    // without testing it again.
    QVERIFY(frame && frame->parentWidget() == w);
    QCOMPARE(frame->geometry(), layout.frame);
    QCOMPARE(frame->title(), QString());
    // Each list goes with the parent its controls must have. Geometry is relative to the parent,
    // so places in the frame count from the frame's own corner.
    const std::pair<const QList<std::pair<const char*, QRect>>*, QWidget*> groups[] = {{&layout.inFrame, frame},
                                                                                      {&layout.inWindow, w}};
    for (const auto& [places, parent] : groups) {
        for (const auto& [name, place] : *places) {
            auto* control = w->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control && control->parentWidget() == parent, name);
            QCOMPARE(control->geometry(), place);
        }
    }
    for (const auto& [name, text] : layout.labels) {
        auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY2(label, name);
        QCOMPARE(label->text(), QString::fromUtf8(text));
        QCOMPARE(label->font().families().value(0), QStringLiteral("宋体"));
        QCOMPARE(label->font().pointSizeF(), 10.5);
        // The text decides the look expected: a "*" must be bold and show red, and a label with
        // another text must do neither.
        const bool mark = label->text() == QLatin1String("*");
        QCOMPARE(label->font().bold(), mark);
        QCOMPARE(hasRedPixels(label), mark);
    }
    for (const char* name : layout.layoutFont) {
        const QFont font = w->findChild<QWidget*>(QString::fromLatin1(name))->font();
        QCOMPARE(font.families().value(0), QStringLiteral("宋体"));
        QCOMPARE(font.pointSizeF(), 10.5);
    }
    // The window itself has to keep the application's font; setting the layout font on the window
    // and letting the controls inherit it would fail here.
    QCOMPARE(w->font(), QApplication::font());
    QCOMPARE(w->findChild<QWidget*>(QStringLiteral("Command3"))->font(), QApplication::font());
    for (const auto& [name, text] : layout.buttons) {
        auto* button = w->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QCOMPARE(button->text(), QString::fromUtf8(text));
        QVERIFY(!button->isDefault() && !button->autoDefault());
    }

    // Unscaled at the top left: the picture's own pixels wherever the window shows it.
    const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Both pictures are brought to one format, so that the comparison below is about colours and
    // not about how they are stored.
    const QImage banner = QImage(layout.banner).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(banner.size(), layout.bannerSize);
    // A banner larger than the window is compared as far as the window reaches: 800x100 in a
    // window of 600x400 leaves 600x100.
    const QSize visible = banner.size().boundedTo(w->size());
    QCOMPARE(shown.copy(QRect(QPoint(), visible)), banner.copy(QRect(QPoint(), visible)));

    QCOMPARE(QApplication::focusWidget()->objectName(), layout.tabOrder.value(0));
    QStringList order;
    for (int i = 0; i < layout.tabOrder.size(); ++i) {
        // The name is noted before Tab is pressed, so the list starts with the first focus. After
        // as many presses as there are names, the focus must be back where it began.
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, layout.tabOrder);
    QCOMPARE(QApplication::focusWidget()->objectName(), layout.tabOrder.value(0));

    // Neither Enter nor Esc presses a button.
    MessageBox::clearShown();
    // The round of Tabs has brought the focus back to the first control, so both keys are tried
    // from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QVERIFY(MessageBox::shown().isEmpty());
}

QLineEdit* box(QWidget* window, const char* name)
{
    auto* found = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no text box ") + name);
    return found;
}

void click(QWidget* window, const char* button)
{
    auto* found = window->findChild<QPushButton*>(QString::fromLatin1(button));
    if (!found)
        throw std::runtime_error(std::string("no button ") + button);
    // The mouse is pressed and released at the button's centre, so a disabled button does not
    // react, just as for a user.
    QTest::mouseClick(found, Qt::LeftButton);
}

void fill(QWidget* window, std::initializer_list<std::pair<const char*, QString>> texts)
{
    // setText() replaces the whole text without key presses: textChanged is emitted, textEdited is
    // not.
    for (const auto& [name, text] : texts)
        box(window, name)->setText(text);
}

QStringList texts(QWidget* window, std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* name : names)
        out.append(box(window, name)->text());
    return out;
}
