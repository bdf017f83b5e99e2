#pragma once

#include <QString>

// The one rule for the mail addresses of the system: the recipients and the
// login account. The e-mail settings page checks what a user types with this
// pattern (ServiceEMail's addressPattern); the import of a settings file and
// the mail service check every address that comes by another road (a file, a
// settings file edited by hand, the recipient table) before it reaches a mail.
//
// An ASCII address of the usual dot-atom form, at most 254 characters:
// - a name part of runs of letters, digits and !#$%&'*+/=?^_`{|}~- joined by
//   single dots;
// - "@";
// - a domain of at least two labels joined by dots; a label is letters,
//   digits and hyphens that neither begins nor ends with a hyphen; the last
//   one is two or more letters, or an "xn--" name.
// Nothing that could change what a mail says or where it goes passes: control
// characters, blanks, <>()[],;:"\ and characters beyond ASCII. Every text has
// one reading under the pattern, so a long text is judged at once.
namespace MailAddress {

// The rule as a regular expression, written so that QRegularExpression and
// JavaScript's RegExp read it alike.
QString pattern();

// Whether address follows the rule.
bool isValid(const QString &address);

// Why address does not follow the rule, as a log line says it ("it holds a
// blank"); empty when it does.
QString problem(const QString &address);

// Whether the mail service and the import of a settings file keep address
// as a recipient: it follows the rule, or it is one that the settings page of
// earlier versions let users store (name and domain parts of letters and
// digits joined by single "_", "|" or ".", a last part of two or three
// letters), which the rule refuses only for a "_" or "|" in its domain. The
// page takes new addresses by the rule alone.
bool isMailable(const QString &address);

// Whether address can stand as the sender: the settings page puts no pattern
// on that field, so any plain address is taken (a domain of one label too),
// but nothing that would read as more or other than one address in a header
// or in MAIL FROM: one "@" between dot-separated runs of the name part's
// characters above, with a domain of letters, digits and hyphens.
bool isUsableSender(const QString &address);

} // namespace MailAddress

namespace MailAddress {

// A text that came from outside (an address, a server's reply) as a log line
// may show it: UTF-8, control characters as "?", at most 200 characters.
QByteArray loggable(const QString &text);
QByteArray loggable(const QByteArray &utf8);

} // namespace MailAddress
