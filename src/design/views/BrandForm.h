#pragma once

#include "design/BrandDesign.h"

#include <QList>
#include <QWidget>

#include <optional>

class AIOffNotice;
class BusySpinner;
class LabeledField;
class QAbstractButton;
class QLabel;
class QPushButton;
class QELToggle;

// The brand a route extracted, as an editable form beside the preview: the
// company data, the accent typed as text and the dark-banner switch. Every
// edit reaches design() at once and is announced; nothing is trimmed or
// checked here. The upload form adds the AI re-run, the "1:1 AI RECREATION"
// block and "Use a different PDF"; the website form only the save button.
// The work behind the buttons is the pane's: the form asks for it.
class BrandForm : public QWidget
{
    Q_OBJECT

public:
    // What the form shows of its pane besides the design.
    struct Status
    {
        bool aiBusy = false;             // the AI brand extraction runs
        bool generatingTemplate = false; // the AI recreation runs
        bool saving = false;             // a save runs
        bool hasPickedData = false;      // a PDF is picked
        bool hasPickedText = false;      // the picked PDF has text
        bool consentDeclined = false;    // the user declined AI
        // Why the picked PDF could not be read (or no template may be made of
        // it): shown first, above everything the form did not learn.
        std::optional<QString> pickProblem = std::nullopt;
        std::optional<QString> aiError = std::nullopt;
        std::optional<QString> generationError = std::nullopt;

        bool operator==(const Status&) const = default;
    };

    explicit BrandForm(BrandDesignRules::Route route, QWidget* parent = nullptr);

    BrandDesignRules::Route route() const { return m_route; }
    const BrandDesign& design() const { return m_design; }
    // Shows a design without announcing it.
    void setDesign(const BrandDesign& design);
    const Status& status() const { return m_status; }
    void setStatus(const Status& status);

    // The field with this caption ("Company"), null for an unknown one.
    LabeledField* field(const QString& caption) const;
    QELToggle* darkBanner() const { return m_darkBanner; }
    QPushButton* saveButton() const { return m_save; }
    // Upload form only; null on the website form.
    QPushButton* rerunButton() const { return m_rerun; }
    QPushButton* recreateButton() const { return m_recreate; }
    QPushButton* removeAIButton() const { return m_removeAI; }
    QPushButton* differentPDFButton() const { return m_differentPDF; }
    QLabel* recreationNote() const { return m_recreationNote; }
    AIOffNotice* aiOffNotice() const { return m_aiOff; }
    QLabel* pickProblemBox() const { return m_pickProblem; }
    QLabel* aiErrorBox() const { return m_aiError; }
    QLabel* generationErrorBox() const { return m_generationError; }

    // The upload form's reset for another PDF: the ten identity texts
    // emptied, the default accent, the banner light and the AI-made template
    // gone (an AI layout back to the one before the AI run); the layout, the
    // other colours and the fonts stay.
    static BrandDesign resetForAnotherPDF(BrandDesign design);

signals:
    void designChanged(const BrandDesign& design);
    void rerunAIRequested();
    void recreateRequested();
    void saveRequested();
    // After the form's own reset: the pane drops the picked PDF and its messages.
    void differentPDFRequested();

private:
    QWidget* buildUploadHeader();
    QWidget* buildRecreationBlock();
    QWidget* buildBottomRow();
    LabeledField* addField(const QString& caption, bool multiline, QString BrandDesign::*member);
    void announce();
    void showDesign();
    void showStatus();

    BrandDesignRules::Route m_route;
    BrandDesign m_design;
    Status m_status;
    QList<std::pair<LabeledField*, QString BrandDesign::*>> m_fields;
    QELToggle* m_darkBanner = nullptr;
    QPushButton* m_save = nullptr;
    BusySpinner* m_saveSpinner = nullptr;
    QPushButton* m_rerun = nullptr;
    BusySpinner* m_rerunSpinner = nullptr;
    QPushButton* m_recreate = nullptr;
    BusySpinner* m_recreateSpinner = nullptr;
    QPushButton* m_removeAI = nullptr;
    QPushButton* m_differentPDF = nullptr;
    QLabel* m_recreationNote = nullptr;
    AIOffNotice* m_aiOff = nullptr;
    QLabel* m_pickProblem = nullptr;
    QLabel* m_aiError = nullptr;
    QLabel* m_generationError = nullptr;
};
