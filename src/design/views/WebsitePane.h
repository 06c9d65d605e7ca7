#pragma once

#include "design/BrandDesign.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AIOffNotice;
class AppStore;
class AuthStore;
class BrandExtractor;
class BrandForm;
class DesignPreviewPanel;
class QLabel;
class QLineEdit;
class QPushButton;
class BusySpinner;

// The design route from a website. The user types a domain and presses Scan:
// the homepage is fetched and captured, the AI reads the brand from it and
// designs a template from the capture. The brand form then sits beside a
// sample invoice in the design. Nothing is stored until the user saves;
// `onDone` runs after a save.
class WebsitePane : public QWidget
{
    Q_OBJECT

public:
    WebsitePane(AppStore& store, AuthStore& auth, std::function<void()> onDone, QWidget* parent = nullptr);

    const BrandDesign& design() const { return m_design; }
    const QString& rawHTML() const { return m_rawHTML; }
    bool fetching() const { return m_fetching; }
    bool generatingVision() const { return m_generatingVision; }
    bool saving() const { return m_saving; }
    const std::optional<QString>& error() const { return m_error; }

    QLineEdit* domainField() const { return m_domain; }
    QPushButton* scanButton() const { return m_scan; }
    QLabel* errorBox() const { return m_errorBox; }
    AIOffNotice* aiOffNotice() const { return m_aiOff; }
    BrandForm* formArea() const { return m_form; }
    BrandForm* form() const { return m_form; }
    DesignPreviewPanel* preview() const { return m_preview; }

signals:
    void stateChanged();

private:
    void refresh();
    void designChangedHere();
    QCoro::Task<> fetchAndExtract();
    // The address, the page, its picture and the AI's reading of it.
    QCoro::Task<> scan();
    QCoro::Task<> generateAITemplateFromScreenshot(QByteArray pngData);
    QCoro::Task<> save();

    AppStore& m_store;
    AuthStore& m_auth;
    std::function<void()> m_onDone;

    BrandDesign m_design = BrandDesign::forWebsite();
    QString m_rawHTML;
    bool m_fetching = false;
    bool m_saving = false;
    bool m_generatingVision = false;
    std::optional<QString> m_error;

    AIOffNotice* m_aiOff;
    QLineEdit* m_domain;
    QPushButton* m_scan;
    BusySpinner* m_scanSpinner;
    QLabel* m_errorBox;
    BrandForm* m_form;
    DesignPreviewPanel* m_preview;
    BrandExtractor* m_extractor;
};
