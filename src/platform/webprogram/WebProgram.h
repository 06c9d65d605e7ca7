#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The web program, `vornelo-web`, installed beside the application's own
// program. Everything that needs the web engine or the PDF library runs in
// it: printing invoices, drawing PDF pages, reading a picked PDF, the
// homepage's picture and the sign-in browser. The application starts it
// only by its full path beside its own program, never through PATH or the
// working folder.
namespace WebProgram {

// The program set with setPath, else `vornelo-web` beside this program.
QString path();
// Another program for the web program's modes (tests name the one built).
void setPath(const QString& program);

// A one-shot mode's answer on standard output: its length in decimal
// digits, a line feed, then the bytes.
QByteArray frame(const QByteArray& payload);
// The bytes of one whole frame; none when `bytes` is anything else.
std::optional<QByteArray> unframe(const QByteArray& bytes);

struct Limits
{
    qint64 maxAnswerBytes = 16 * 1024 * 1024;
    std::chrono::milliseconds timeout{60000};
};

// Runs the web program with `arguments` and answers its framed answer; none
// when it could not start, ended other than with exit code 0, answered more
// than the limit allows or nothing framed, or ran past the time-out (it is
// then killed). Its standard error is dropped; it reads no standard input.
// With a context, the program runs no longer than the context lives: when
// the context is destroyed the program is killed and the answer is none.
QCoro::Task<std::optional<QByteArray>> run(QStringList arguments, Limits limits, QObject* context = nullptr);

} // namespace WebProgram
