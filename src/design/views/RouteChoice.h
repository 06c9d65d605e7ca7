#pragma once

#include "design/views/CurrentStyleCard.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AppStore;
class AuthStore;
class QLabel;
class QVBoxLayout;
class QWidget;
class RouteTile;
class TemplateManagementList;

// What the design hub and the design sheet both offer: the hero (eyebrow,
// title, subtitle), the style in use, the two route tiles and, at the
// template maximum, the list to delete templates from in their place, all
// following the store's templates; and the pane of the chosen route, made
// anew each time. Each host lays the parts out its own way and decides what
// a saved route leads to.
class RouteChoice : public QObject
{
    Q_OBJECT

public:
    enum class Step { pick, upload, website };

    // What the hub and the sheet show differently.
    struct Look
    {
        CurrentStyleCard::Host host;
        QString uploadBody;
        QString websiteBody;
        int subtitleWidth;
    };

    RouteChoice(AppStore& store, AuthStore& auth, const Look& look, QObject* parent);

    QLabel* title() const { return m_title; }
    QLabel* subtitle() const { return m_subtitle; }
    CurrentStyleCard* card() const { return m_card; }
    RouteTile* uploadTile() const { return m_uploadTile; }
    RouteTile* websiteTile() const { return m_websiteTile; }
    // The two tiles side by side.
    QWidget* tiles() const { return m_tiles; }
    TemplateManagementList* manageList() const { return m_manageList; }

    // The eyebrow over the title and the subtitle, centred.
    QVBoxLayout* makeHero() const;

    Step step() const { return m_step; }
    // The pane of the route shown, none while picking.
    QWidget* routePane() const { return m_routePane; }
    // Drops the route's pane shown in `column` and, for a route, shows and
    // focuses a new one there that calls `saved` once it has saved.
    void show(Step step, QVBoxLayout* column, const std::function<void()>& saved);
    // Shows what the store's templates ask for; the host calls it once the
    // parts are laid out, later changes follow by themselves.
    void refresh();

signals:
    // A tile was activated.
    void routeChosen(RouteChoice::Step step);

private:
    AppStore& m_store;
    AuthStore& m_auth;
    Step m_step = Step::pick;
    QLabel* m_title;
    QLabel* m_subtitle;
    CurrentStyleCard* m_card;
    RouteTile* m_uploadTile;
    RouteTile* m_websiteTile;
    QWidget* m_tiles;
    TemplateManagementList* m_manageList;
    QPointer<QWidget> m_routePane;
};
