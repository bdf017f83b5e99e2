#pragma once

#include <QString>

// The one rule for the mail addresses of the system: the recipients, the
// sender and the login account. The e-mail settings page checks what a user
// types with this pattern (ServiceEMail's addressPattern); the mail service
// checks every address that comes by another road (an imported settings file,
// a settings file edited by hand, the recipient table) before it reaches a
// mail.
//
// A name part of letters and digits joined by single "_", "|" or "." characters,
// "@", a domain of such parts, a dot and a last part of two or three letters.
// Every text has one reading under it, so a long text is judged at once.
namespace MailAddress {

// The rule as a regular expression, written so that QRegularExpression,
// QRegExp and JavaScript read it alike.
QString pattern();

// Whether address follows the rule.
bool isValid(const QString &address);

// Whether address can stand as the sender: the settings page puts no pattern
// on that field, so any plain address is taken (hyphens and long last parts
// too), but nothing that would read as more or other than one address in a
// header or in MAIL FROM: one "@" between dot-separated runs of ASCII atom
// characters (letters, digits and !#$%&'*+-/=?^_`{|}~), with a domain of
// letters, digits and hyphens.
bool isUsableSender(const QString &address);

} // namespace MailAddress

namespace MailAddress {

// A text that came from outside (an address, a server's reply) as a log line
// may show it: UTF-8, control characters as "?", at most 200 characters.
QByteArray loggable(const QString &text);
QByteArray loggable(const QByteArray &utf8);

} // namespace MailAddress
