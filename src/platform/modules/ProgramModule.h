#pragma once

#include <QString>

// One of the program's own modules: a shared library in the modules folder
// beside the executable that holds an engine a feature needs only once it
// opens (the speech engine, the calendar reader). It is opened on first use
// and stays loaded until the program ends. Only that folder is searched:
// never the working folder, the library path or a folder an environment
// variable names, so nobody who can write there can run code in the program.
class ProgramModule
{
public:
    // `name` is the module's file name without ".so" ("vornelo-calendar-ics").
    explicit ProgramModule(QString name);

    // The address of the module's function `symbol`, loading the module if
    // needed; null when the module is missing or cannot be loaded or lacks
    // the function, with the reason in `error`.
    void* entry(const char* symbol, QString& error) const;

    // The modules folder: "vornelo-modules" beside the running program (an
    // installation's folder of programs holds only entries named "vornelo…").
    static QString folder();
    // Test programs do not run beside the program: their support code points
    // them at the folder the build puts the modules in.
    static void setFolderForTests(const QString& folder);

private:
    QString m_name;
};
