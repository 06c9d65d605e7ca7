#pragma once

#include "design/BrandDesign.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AppStore;
class AuthStore;
class BrandExtractor;
class BrandForm;
class DesignPreviewPanel;
class PaneColumn;
class PdfDropTarget;
class PdfReader;
class QPushButton;
class QStackedWidget;

// The design route from an old PDF invoice. Until a PDF is picked the left
// column is the drop target; then it holds the brand form, and the right side
// shows the layout menu, the picked invoice and a sample invoice in the
// design. Picking reads the invoice's identity and colours, then lets the AI
// fill in the identity and design a template. Nothing is stored until the
// user saves; `onDone` runs after a save.
class UploadPane : public QWidget
{
    Q_OBJECT

public:
    // Asks the user for a PDF file; empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    UploadPane(AppStore& store, AuthStore& auth, std::function<void()> onDone, QWidget* parent = nullptr);

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    const BrandDesign& design() const { return m_design; }
    const std::optional<QByteArray>& pickedData() const { return m_pickedData; }
    const QString& pickedName() const { return m_pickedName; }
    const QString& pickedText() const { return m_pickedText; }
    // A picked PDF is being read (in its own process).
    bool reading() const { return m_reading; }
    bool aiBusy() const { return m_aiBusy; }
    bool generatingTemplate() const { return m_generatingTemplate; }
    bool uploading() const { return m_uploading; }
    const std::optional<QString>& aiError() const { return m_aiError; }
    const std::optional<QString>& generationError() const { return m_generationError; }
    // Why the picked PDF gave nothing to learn from: unreadable, locked, or the template limit.
    const std::optional<QString>& pickProblem() const { return m_pickProblem; }

    PdfDropTarget* dropTarget() const { return m_drop; }
    BrandForm* form() const { return m_form; }
    DesignPreviewPanel* preview() const { return m_preview; }
    QPushButton* layoutButton() const { return m_layoutButton; }
    PaneColumn* invoiceColumn() const { return m_invoiceColumn; }
    PaneColumn* previewColumn() const { return m_previewColumn; }

    // Runs the file picker and, for a chosen PDF, the extraction.
    void pickFile();
    // Holds the picked file and starts reading it: a file larger than the
    // storage takes is refused before it is read, the rest is read off the UI
    // thread and by the reading process.
    QCoro::Task<> takePDF(QString path, QString name);
    // Back to the drop target: the picked file and its reading are dropped,
    // and a reading still running is stopped.
    void forgetPDF();
    void chooseLayout(InvoiceLayout layout);

signals:
    // The pane's state changed; the form and the preview follow it.
    void stateChanged();

private:
    void refresh();
    // Shows the design in the form too (after a change the form did not make).
    void designChangedHere();
    // Reads the picked PDF in its own process, then fills the design from it.
    QCoro::Task<> runExtraction(QString path);
    // The AI steps after a pick: the identity from the invoice text, then the
    // template design. Answers whether the template design ran.
    QCoro::Task<bool> aiExtract();
    // Answers whether it ran (the user allowed AI).
    QCoro::Task<bool> generateAITemplate();
    QCoro::Task<> afterExtraction();
    QCoro::Task<> save();

    AppStore& m_store;
    AuthStore& m_auth;
    std::function<void()> m_onDone;
    FileChooser m_chooseFile;

    BrandDesign m_design = BrandDesign::forUpload();
    std::optional<QByteArray> m_pickedData;
    QString m_pickedName;
    QString m_pickedText;
    bool m_aiBusy = false;
    std::optional<QString> m_aiError;
    bool m_uploading = false;
    bool m_generatingTemplate = false;
    std::optional<QString> m_generationError;
    std::optional<QString> m_pickProblem;
    // The row of an earlier save whose designed style was not written.
    std::optional<QString> m_savedTemplateId;
    // The picked PDF's first page as the reading process drew it, for the
    // AI designer (the pane shows it too).
    QByteArray m_pagePng;
    bool m_reading = false;
    // Counts the picks, so that a file read after another was picked is dropped.
    quint64 m_picks = 0;
    PdfReader* m_reader;
    BrandExtractor* m_extractor;

    QStackedWidget* m_left;
    PdfDropTarget* m_drop;
    BrandForm* m_form;
    DesignPreviewPanel* m_preview;
    QWidget* m_layoutRow;
    QPushButton* m_layoutButton;
    PaneColumn* m_invoiceColumn;
    PaneColumn* m_previewColumn;
};
