#pragma once

#include <QString>

namespace catalogue {

// The copies box read as the number of copies to record.
struct CopiesReading {
    enum Status { Ok, NotANumber, OutOfRange };
    Status status = Ok;
    qint32 copies = 0;
};

// Trimmed of blanks (code 32 only): empty gives 1; otherwise a decimal number with an optional
// sign and an optional fractional part, rounded to the nearest whole number with a half going to
// the even neighbour (2.5 gives 2, 3.5 gives 4), which must fit 32 bits. The rounding works on the
// digits themselves, so "2.5000000000000000001" gives 3.
CopiesReading readCopiesText(const QString& text);

}  // namespace catalogue
