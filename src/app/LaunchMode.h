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
    enum class Kind { application, transcribeTest, renderInvoice, readPdf, renderServer };

    Kind kind = Kind::application;
    // The HTML file and the PDF to write, for renderInvoice; the PDF to
    // read, for readPdf.
    QString inputPath;
    QString outputPath;

    // `arguments` as the process received them, the program's path first.
    static LaunchMode choose(const QStringList& arguments);
};
