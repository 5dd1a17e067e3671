#pragma once

#include <QString>

class QWidget;
class VerificationCode;

// The text sent with a code; both windows send the same one.
QString verificationMessage(const QString& code);

// Sends the code by text message through the gateway of the settings and tells the user how it
// went: the confirmation, or the reason the request could not be made. The gateway's answer is not
// examined. Raises nothing.
void SendVerificationText(QWidget* parent, const QString& number, const QString& code);

// What "获取验证码" does once a window's checks have passed: a new code, held with the number
// before it is sent (whether or not the sending then succeeds), then sent.
void sendNewVerificationCode(QWidget* parent, VerificationCode& held, const QString& number);
