#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// The web program's modes over a web page, each answering one frame
// (WebProgram::frame) on standard output and ending the process.
namespace WebPageModes {

// `vornelo-web --homepage-screenshot <address>`: the homepage's picture as
// PNG; exit code 0 with it, 1 without.
QCoro::Task<int> homepageScreenshot(QString address);

// `vornelo-web --web-sign-in <authorize address> <callback scheme>`: the
// sign-in window. Answers "callback <redirect address>", "cancelled" or
// "cannot-start", and exit code 0. The redirect address carries the sign-in's
// code: it goes to standard output alone, never to the log.
QCoro::Task<int> webSignIn(QString authorizeAddress, QString callbackScheme);

// The answers of the sign-in, as the application reads them.
QByteArray signInAnswer(const QString& word, const QString& address = QString());

} // namespace WebPageModes
