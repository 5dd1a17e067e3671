#pragma once

#include <QString>

class QWidget;

// The code a window last sent by text message, held with the number it went to. A typed code
// counts only together with that number. Each window that sends codes keeps one of these for the
// life of the program, so that a code outlives the window's closing.
class VerificationCode {
public:
    void hold(const QString& code, const QString& number)
    {
        m_code = code;
        m_number = number;
    }

    // Exact comparisons; nothing is accepted before the first code.
    bool accepts(const QString& typedCode, const QString& number) const
    {
        return !m_code.isEmpty() && typedCode == m_code && number == m_number;
    }

    const QString& code() const { return m_code; }
    const QString& number() const { return m_number; }

private:
    QString m_code;
    QString m_number;
};

// The typed code's two checks, the same in every window that sends codes: shows "请输入验证码!"
// for an empty code, or "验证码输入错误,请重新输入!" for one not held with this number, and returns
// false; true when the code counts.
bool typedCodeAccepted(QWidget* parent, const VerificationCode& held, const QString& typedCode,
                       const QString& number);

// Six decimal digits, leading zeros kept, uniform over 000000-999999. Drawn from the system's
// cryptographically secure generator: a code that could be guessed from the moment it was sent
// would hand out the account it guards.
QString MakeVerificationCode();
