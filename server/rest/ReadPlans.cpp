#include "ReadPlans.h"

#include <QHashFunctions>
#include <QVarLengthArray>

namespace {

// Writes a query's shape so that different shapes never write the same
// text: each name is preceded by its length, each list by its size.
class ShapeWriter
{
public:
    void size(qsizetype count)
    {
        m_text.append(char16_t(quint64(count) >> 16 & 0xffff));
        m_text.append(char16_t(quint64(count) & 0xffff));
    }

    void text(const QString& text)
    {
        size(text.size());
        m_text.append(reinterpret_cast<const char16_t*>(text.constData()), text.size());
    }

    void mark(char16_t code) { m_text.append(code); }

    void select(const QList<SelectItem>& items)
    {
        size(items.size());
        for (const SelectItem& item : items) {
            mark(char16_t(item.kind));
            text(item.name);
            text(item.alias);
            text(item.hint);
            select(item.children);
        }
    }

    void filter(const Filter& filter)
    {
        mark(char16_t(filter.kind));
        mark(filter.negated ? u'!' : u'=');
        if (filter.kind != Filter::Kind::condition) {
            size(filter.members.size());
            for (const Filter& member : filter.members) {
                this->filter(member);
            }
            return;
        }
        text(filter.column);
        text(filter.op);
        if (filter.op == QStringLiteral("is")) {
            text(filter.operand); // written into the SQL
        } else if (filter.op == QStringLiteral("in")) {
            size(filter.list.size()); // a placeholder each
        }
    }

    void order(const QList<OrderTerm>& terms)
    {
        size(terms.size());
        for (const OrderTerm& term : terms) {
            text(term.column);
            mark(term.descending ? u'd' : u'a');
            mark(!term.nullsFirst ? u'-' : *term.nullsFirst ? u'f' : u'l');
        }
    }

    QString take() const
    {
        return QString(reinterpret_cast<const QChar*>(m_text.constData()), m_text.size());
    }

private:
    // Written on the stack for most queries: appending to a string char by
    // char cost more than looking the shape up.
    QVarLengthArray<char16_t, 256> m_text;
};

} // namespace

ReadPlans::Shape ReadPlans::shapeOf(const TableInfo& table, const RowRules::Policy& rules,
                                    const RowQuery& query)
{
    ShapeWriter writer;
    writer.select(query.select);
    writer.filter(query.where);
    writer.order(query.order);
    return {&table, &rules, writer.take()};
}

const ReadPlans::Plan* ReadPlans::find(const Shape& shape) const
{
    const auto found = m_plans.constFind(shape);
    return found == m_plans.constEnd() ? nullptr : &*found;
}

const ReadPlans::Plan& ReadPlans::keep(const Shape& shape, Plan plan)
{
    if (m_plans.size() >= m_capacity) {
        m_plans.clear();
    }
    return *m_plans.insert(shape, std::move(plan));
}

size_t qHash(const ReadPlans::Shape& shape, size_t seed)
{
    return qHashMulti(seed, shape.table, shape.rules, shape.query);
}
