#pragma once

#include "projects/PlaceResult.h"
#include "records/Client.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class AppStore;
class AuthStore;

// What the company search sheet shows and does, without its widgets: a
// quick search 650 ms after the typing stops (three characters or more), a
// full search on request, the newest run's results or failure, the picked
// result completed with its details, the form made from it, and the client
// added from the form. A typed register number is never searched; the sheet
// offers the register's own search page for it.
class CompanySearchSession : public QObject
{
    Q_OBJECT

public:
    // `directoryUnavailable`: the backend has no company directory to search;
    // `unreachable`: the search, or its map data, cannot be reached;
    // `busy`: the search refused for now. Any other failure of a quick
    // search is `quick`, of a requested one `search`.
    enum class Failure { quick, search, directoryUnavailable, unreachable, busy };

    CompanySearchSession(AppStore& store, AuthStore& auth, QObject* parent = nullptr);

    // --- The search pane
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const QList<PlaceResult>& results() const { return m_results; }
    const std::optional<QString>& source() const { return m_source; }
    bool searching() const { return m_searching; }
    const std::optional<Failure>& failed() const { return m_failed; }
    // Whether the query is a register number.
    bool queryIsKvkNumber() const;
    // Whether a search may be asked for: two characters and no register number.
    bool canSearch() const;
    // Whether the no-results text shows.
    bool showsNoResults() const;
    // Runs a full search now; later typing does not cancel it.
    void searchNow();
    // Stops the typing wait, as when the sheet closes.
    void cancelTyping();

    // --- The form
    const std::optional<PlaceResult>& picked() const { return m_picked; }
    bool loadingDetails() const { return m_loadingDetails; }
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& address() const { return m_address; }
    void setAddress(const QString& address);
    const QString& kvk() const { return m_kvk; }
    // Keeps the first eight characters.
    void setKvk(const QString& kvk);
    bool saving() const { return m_saving; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    bool canAdd() const;
    // Shows the result in the form and fetches its details.
    QCoro::Task<void> pick(PlaceResult result);
    // Back to the search pane; the form keeps its texts.
    void back();
    // Adds the form as a client of the signed-in user.
    QCoro::Task<void> add();

    // The company register's search page for the text.
    static QUrl registerPage(const QString& text);
    // What the register link of the form looks up: the name, else the picked address.
    QString registerLookupText() const;

    // The typing wait in milliseconds.
    static constexpr int typingPause = 650;
    static constexpr int resultLimit = 12;

signals:
    void changed();
    // A client was added; the sheet closes.
    void added(const Client& client);

private:
    QCoro::Task<void> run(QString q, bool explicitSearch);
    void onTypingPaused();

    AppStore& m_store;
    AuthStore& m_auth;
    QTimer m_typing;
    QString m_query;
    QList<PlaceResult> m_results;
    std::optional<QString> m_source;
    bool m_searching = false;
    std::optional<Failure> m_failed;
    int m_seq = 0;
    std::optional<PlaceResult> m_picked;
    bool m_loadingDetails = false;
    QString m_name;
    QString m_address;
    QString m_kvk;
    bool m_saving = false;
    std::optional<QString> m_errorText;
};
