/*
 * Keeps the texts for trips, travel charging and company search in English and Dutch, and looks
 * them up by key and language. Both arrays are copied into one static set of tables on first use,
 * and each lookup reads from that set. Results are raw: placeholders such as "{km}" remain until
 * the caller fills them, and the CSV header arrives as one string with its columns still joined.
 */
#include "text/TripTexts.h"

namespace {

// Counts come in pairs of keys, because the helper that fills texts knows no plural forms: the
// caller picks "tripsTotalOne" for a single trip and "tripsTotal" otherwise. With km 42 and n 3
// the latter gives "42 km in 3 trips". The "One" texts spell out the 1 and have no "{n}", and a
// value for n passed to them anyway is ignored. "tripsCsvHeader" packs twelve column names,
// separated by "|", so a translated name must not contain that character.
constexpr TextEntry english[] = {
    // Titles of the trips pages
    {u"tripsTitle", u"Trips"},
    {u"tripsSettingsTitle", u"Trips and travel costs"},
    // Travel charging and mileage lines
    {u"travelCosts", u"Travel costs"},
    {u"travelUnitTrip", u"trip"},
    {u"invoiceTravelInclude", u"Charge travel"},
    {u"travelDescribeOne", u"1 trip, {km} km"},
    {u"travelDescribeMany", u"{n} trips, {km} km"},
    {u"travelNone", u"Not charged"},
    {u"travelPerKm", u"Per km"},
    {u"travelPerTrip", u"Per trip"},
    {u"travelRate", u"Rate"},
    {u"travelHint",
     u"Trips of this project go on its invoices. Private trips and trips you do not charge never do."},
    // Tying a trip to work
    {u"tripNoProject", u"No project"},
    {u"tripWholeProject", u"Whole project, no task"},
    // Trips on invoices
    {u"invoiceErrTripsTaken", u"Some of these trips are already on another invoice. Refresh and try again."},
    // Company and address search
    {u"companySearch", u"Find a company"},
    {u"tripPickClient", u"Choose a client"},
    {u"companySearchHint", u"Name, or postcode and house number"},
    {u"companySearchButton", u"Search"},
    {u"companyOsmNote", u"Results from OpenStreetMap, without KvK numbers."},
    {u"companySearchPressSearch", u"Press Search for more results."},
    {u"companySearchFailed", u"Searching did not work. Check your connection and try again."},
    {u"companyNone", u"No companies found. Try another spelling, the KvK number or the postcode."},
    {u"companyLookupKvk", u"Look up the KvK number on kvk.nl"},
    {u"invoiceClientNameLabel", u"Client name"},
    {u"companyAddress", u"Address"},
    {u"companyPinNote",
     u"Placed on the map from the address. Check the address so arrival suggestions work."},
    {u"companyKvk", u"KvK number"},
    {u"companyKvkFound", u"KvK number from {source}"},
    {u"companyAddClient", u"Add as client"},
    {u"back", u"Back"},
    {u"cancel", u"Cancel"},
    // A trip under way
    {u"tripInProgress", u"Trip in progress"},
    {u"tripLiveStats", u"{km} km · {min} min"},
    // Trip lists and the kilometre log
    {u"tripsTotal", u"{km} km in {n} trips"},
    {u"tripsTotalOne", u"{km} km in 1 trip"},
    {u"tripsCsvHeader", u"Date|Departure|Arrival|From|To|Km|Travel by|Type|Project|Client|Purpose|Charged"},
    {u"csvYes", u"Yes"},
    {u"csvNo", u"No"},
    {u"tripKindBusiness", u"Business"},
    {u"tripKindPrivate", u"Private"},
    {u"tripModeCar", u"Car"},
    {u"tripModeBike", u"Bike"},
    {u"tripModeWalk", u"Walk"},
    {u"tripModeTransit", u"Public transport"},
    {u"tripModeOther", u"Other"},
};

// Repeats the keys of the English array; one left out would show in English among Dutch texts.
// "tripsCsvHeader" needs the same twelve columns in the same order as in English, since only their
// position ties a name to its column. Some long texts are written as two adjacent literals, which
// the compiler joins into one. The space at the end of the first half keeps the words apart, and a
// comma between the halves would give the entry a third value and stop it compiling.
constexpr TextEntry dutch[] = {
    {u"tripsTitle", u"Ritten"},
    {u"tripsSettingsTitle", u"Ritten en reiskosten"},
    {u"travelCosts", u"Reiskosten"},
    {u"travelUnitTrip", u"rit"},
    {u"invoiceTravelInclude", u"Reiskosten rekenen"},
    {u"travelDescribeOne", u"1 rit, {km} km"},
    {u"travelDescribeMany", u"{n} ritten, {km} km"},
    {u"travelNone", u"Niet doorberekenen"},
    {u"travelPerKm", u"Per km"},
    {u"travelPerTrip", u"Per rit"},
    {u"travelRate", u"Tarief"},
    {u"travelHint", u"Ritten van dit project komen op de facturen. Privéritten en ritten die je niet "
                    u"doorberekent nooit."},
    {u"tripNoProject", u"Geen project"},
    {u"tripWholeProject", u"Hele project, geen taak"},
    {u"invoiceErrTripsTaken",
     u"Een paar van deze ritten staan al op een andere factuur. Ververs en probeer het opnieuw."},
    {u"companySearch", u"Bedrijf zoeken"},
    {u"tripPickClient", u"Kies een klant"},
    {u"companySearchHint", u"Naam, of postcode en huisnummer"},
    {u"companySearchButton", u"Zoeken"},
    {u"companyOsmNote", u"Resultaten van OpenStreetMap, zonder KvK-nummers."},
    {u"companySearchPressSearch", u"Druk op Zoeken voor meer resultaten."},
    {u"companySearchFailed", u"Zoeken lukte niet. Controleer je verbinding en probeer het opnieuw."},
    {u"companyNone",
     u"Geen bedrijven gevonden. Probeer een andere schrijfwijze, het KvK-nummer of de postcode."},
    {u"companyLookupKvk", u"KvK-nummer opzoeken op kvk.nl"},
    {u"invoiceClientNameLabel", u"Klantnaam"},
    {u"companyAddress", u"Adres"},
    {u"companyPinNote", u"Op de kaart gezet op basis van het adres. Controleer het adres, dan werken de "
                        u"suggesties bij aankomst."},
    {u"companyKvk", u"KvK-nummer"},
    {u"companyKvkFound", u"KvK-nummer via {source}"},
    {u"companyAddClient", u"Toevoegen als klant"},
    {u"back", u"Terug"},
    {u"cancel", u"Annuleren"},
    {u"tripInProgress", u"Rit onderweg"},
    {u"tripLiveStats", u"{km} km · {min} min"},
    {u"tripsTotal", u"{km} km in {n} ritten"},
    {u"tripsTotalOne", u"{km} km in 1 rit"},
    {u"tripsCsvHeader", u"Datum|Vertrek|Aankomst|Van|Naar|Km|Vervoer|Soort|Project|Klant|Doel|Doorberekend"},
    {u"csvYes", u"Ja"},
    {u"csvNo", u"Nee"},
    {u"tripKindBusiness", u"Zakelijk"},
    {u"tripKindPrivate", u"Privé"},
    {u"tripModeCar", u"Auto"},
    {u"tripModeBike", u"Fiets"},
    {u"tripModeWalk", u"Lopen"},
    {u"tripModeTransit", u"Openbaar vervoer"},
    {u"tripModeOther", u"Anders"},
};

} // namespace

const LanguageTables& tripLocales()
{
    // Each array converts to a span that takes its length from the array, so a new entry needs no
    // count changed here. A further language needs its own array and one more pair in this list;
    // until then its code gets the English texts.
    static const LanguageTables tables = makeLanguageTables({{u"en", english}, {u"nl", dutch}});
    return tables;
}

QString tripText(const QString& key, const QString& lang)
{
    // For "tripModeBike", "nl" gives "Fiets" and "fr" gives "Bike". An unknown key returns itself,
    // so a mistyped key shows up on screen instead of raising an error.
    return lookUpText(tripLocales(), key, lang);
}
