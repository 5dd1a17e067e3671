#include "platform/db/Snapshot.h"

#include <QDateTime>

namespace db {

Snapshot::Snapshot(QStringList columns) : m_columns(std::move(columns)) {}

int Snapshot::columnIndex(const QString& name) const
{
    const int exact = m_columns.indexOf(name);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QByteArray Snapshot::bytesOf(std::size_t c) const
{
    const quint32 begin = c == 0 ? 0 : m_ends[c - 1];
    return QByteArray::fromRawData(m_bytes.constData() + begin, m_ends[c] - begin);
}

QVariant Snapshot::value(int row, int column) const
{
    const std::size_t c = cell(row, column);
    const QByteArray bytes = bytesOf(c);
    switch (m_kinds[c]) {
    case Kind::Null:
        return QVariant();
    case Kind::Integer:
        return bytes.toLongLong();
    case Kind::Real:
        return bytes.toDouble();
    case Kind::Text:
        return QString::fromUtf8(bytes);
    case Kind::DateTime:
        return QDateTime::fromString(QString::fromLatin1(bytes), dateTimeFormat());
    case Kind::Blob:
        return QByteArray(bytes.constData(), bytes.size());
    }
    return QVariant();
}

QString Snapshot::text(int row, int column) const
{
    const std::size_t c = cell(row, column);
    return m_kinds[c] == Kind::Blob ? QString() : QString::fromUtf8(bytesOf(c));
}

void Snapshot::appendBytes(Kind kind, const char* bytes, qsizetype length)
{
    m_bytes.append(bytes, length);
    m_ends.push_back(static_cast<quint32>(m_bytes.size()));
    m_kinds.push_back(kind);
}

void Snapshot::appendNull()
{
    appendBytes(Kind::Null, nullptr, 0);
}

void Snapshot::appendInteger(qint64 value)
{
    const QByteArray digits = QByteArray::number(value);
    appendBytes(Kind::Integer, digits.constData(), digits.size());
}

void Snapshot::appendReal(double value)
{
    const QByteArray digits = QByteArray::number(value, 'g', 15);
    appendBytes(Kind::Real, digits.constData(), digits.size());
}

void Snapshot::appendText(const char* utf8, int length)
{
    appendBytes(Kind::Text, utf8, length);
}

void Snapshot::appendDateTime(const QDateTime& value)
{
    const QByteArray text = value.toString(dateTimeFormat()).toLatin1();
    appendBytes(Kind::DateTime, text.constData(), text.size());
}

void Snapshot::appendBlob(const char* bytes, int length)
{
    appendBytes(Kind::Blob, bytes, length);
}

Snapshot::Kind kindOf(const QVariant& value)
{
    if (value.isNull())
        return Snapshot::Kind::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Snapshot::Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Snapshot::Kind::Real;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Snapshot::Kind::DateTime;
    case QMetaType::QByteArray:
        return Snapshot::Kind::Blob;
    default:
        return Snapshot::Kind::Text;
    }
}

void Snapshot::appendValue(const QVariant& value)
{
    switch (kindOf(value)) {
    case Kind::Null:
        appendNull();
        break;
    case Kind::Integer:
        appendInteger(value.typeId() == QMetaType::ULongLong ? static_cast<qint64>(value.toULongLong())
                                                            : value.toLongLong());
        break;
    case Kind::Real:
        appendReal(value.toDouble());
        break;
    case Kind::DateTime:
        appendDateTime(value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime());
        break;
    case Kind::Blob: {
        const QByteArray bytes = value.toByteArray();
        appendBlob(bytes.constData(), bytes.size());
        break;
    }
    case Kind::Text: {
        const QByteArray utf8 = value.toString().toUtf8();
        appendText(utf8.constData(), utf8.size());
        break;
    }
    }
}

Snapshot Snapshot::withRowAppended(const QVariantList& values) const
{
    Snapshot copy = *this;
    for (int c = 0; c < columnCount(); ++c)
        copy.appendValue(c < values.size() ? values[c] : QVariant());
    copy.endRow();
    return copy;
}

Snapshot Snapshot::withValueChanged(int row, int column, const QVariant& value) const
{
    Snapshot copy(m_columns);
    for (int r = 0; r < m_rowCount; ++r) {
        for (int c = 0; c < columnCount(); ++c)
            copy.appendValue(r == row && c == column ? value : this->value(r, c));
        copy.endRow();
    }
    return copy;
}

}  // namespace db
