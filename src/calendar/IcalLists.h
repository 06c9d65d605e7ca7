#pragma once

#include <QList>

#include <libical/ical.h>

// A libical component's children and properties of one kind as lists, in
// the order the file gives them.
namespace IcalLists {

inline QList<icalcomponent*> children(icalcomponent* component, icalcomponent_kind kind)
{
    QList<icalcomponent*> found;
    for (icalcomponent* child = icalcomponent_get_first_component(component, kind); child;
         child = icalcomponent_get_next_component(component, kind))
        found.append(child);
    return found;
}

inline QList<icalproperty*> properties(icalcomponent* component, icalproperty_kind kind)
{
    QList<icalproperty*> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind); property;
         property = icalcomponent_get_next_property(component, kind))
        found.append(property);
    return found;
}

} // namespace IcalLists
