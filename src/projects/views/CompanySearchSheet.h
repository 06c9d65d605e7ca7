#pragma once

#include "projects/CompanySearchSession.h"
#include "records/Client.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class PlaceResultModel;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The modal sheet that finds a company (by name, or by Dutch postcode and
// house number) and adds it as a client: a search while typing and on
// request, the results as a list, and a short form of the picked result.
// Up and Down move through the results from the search field, Return picks
// one, Escape closes the sheet.
class CompanySearchSheet : public QDialog
{
    Q_OBJECT

public:
    CompanySearchSheet(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);
    ~CompanySearchSheet() override;

    CompanySearchSession& session() { return *m_session; }

    QLineEdit* queryField() const { return m_query; }
    QPushButton* searchButton() const { return m_searchButton; }
    QListView* resultList() const { return m_list; }
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* addressField() const { return m_address; }
    QLineEdit* kvkField() const { return m_kvk; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* backButton() const { return m_backButton; }
    QPushButton* registerLink() const { return m_registerLink; }
    // How the register's search page is opened; the default browser unless replaced.
    void setPageOpener(std::function<void(const QUrl&)> opener) { m_openPage = std::move(opener); }

    // The text of the search pane's message (failure or no results) as shown; empty when none shows.
    QString paneMessage() const;
    // The form's error line as shown; empty when none shows.
    QString formError() const;

    static constexpr int sheetWidth = 560;
    static constexpr int sheetHeight = 620;

signals:
    void clientAdded(const Client& client);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildHeader();
    QWidget* buildSearchPane();
    QWidget* buildForm();
    void refresh();
    void pickCurrent();
    void openRegisterPage(const QString& text);

    CompanySearchSession* m_session;
    std::function<void(const QUrl&)> m_openPage;
    PlaceResultModel* m_model;
    QPushButton* m_backButton = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_query = nullptr;
    QPushButton* m_searchButton = nullptr;
    QLabel* m_osmNote = nullptr;
    QProgressBar* m_searchBusy = nullptr;
    QLabel* m_paneMessage = nullptr;
    QPushButton* m_registerLink = nullptr;
    QListView* m_list = nullptr;
    QProgressBar* m_detailsBusy = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QLabel* m_contacts = nullptr;
    QLineEdit* m_kvk = nullptr;
    QLabel* m_kvkFound = nullptr;
    QPushButton* m_formRegisterLink = nullptr;
    QLabel* m_formError = nullptr;
    QPushButton* m_addButton = nullptr;
    QProgressBar* m_saveBusy = nullptr;
};
