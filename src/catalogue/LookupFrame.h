#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace catalogue {

class IsbnInterface;

// The steps of one lookup up to its found test (1 to 10): the interface's request, the waits, the
// readiness poll with its give-up, the reply parsed as JSON. Window events run during the waits,
// so after each the frame asks whether the catalogue is still open and ends quietly when it is not.
// Failures are shown in one information box each; the give-up, an empty reply and a failing found
// test end silently. The request object lives only within fetchFound.
class LookupFrame {
public:
    LookupFrame(QWidget* window, std::function<bool()> catalogueOpen)
        : m_window(window), m_catalogueOpen(std::move(catalogueOpen))
    {
    }

    // The reply when it describes a book; empty on every other ending.
    std::optional<QJsonObject> fetchFound(const IsbnInterface& dataInterface, const QString& isbn);

    // The one box of a failed lookup, unless the catalogue was closed meanwhile.
    void showFailure(const QString& what) const;

    static QString requestFailedText(const QString& description);
    static QString notJsonText();
    static QString noBookDataText();

private:
    QWidget* m_window;
    std::function<bool()> m_catalogueOpen;
};

}  // namespace catalogue
