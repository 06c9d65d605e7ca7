#pragma once

#include <QString>
#include <QStringList>

// What the process does, chosen from its command line alone: transcribe one
// audio file as a self-test and exit, render one invoice file to a PDF and
// exit, read one picked PDF invoice for the design route and exit, print the
// invoice files the application asks for (the application's own render
// process), or start the application. A mode is chosen only by its switch as
// the first argument, written exactly; anything else starts the application.
struct LaunchMode
{
    enum class Kind {
        application,
        transcribeTest,
        renderInvoice,
        readPdf,
        renderServer,
        homepageScreenshot,
        webSignIn
    };

    Kind kind = Kind::application;
    // The HTML file and the PDF to write, for renderInvoice; the PDF to
    // read, for readPdf; the address, for homepageScreenshot; the authorize
    // address and the callback scheme, for webSignIn.
    QString inputPath;
    QString outputPath;

    // Whether the mode runs in the web program (everything that needs the
    // web engine or the PDF library).
    bool isWebMode() const;

    // `arguments` as the process received them, the program's path first.
    static LaunchMode choose(const QStringList& arguments);
};
