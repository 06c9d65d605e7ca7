#include "design/views/BrandForm.h"

BrandForm::BrandForm(BrandDesignRules::Route route, QWidget* parent) : QWidget(parent), m_route(route) {}

void BrandForm::setDesign(const BrandDesign& design)
{
    m_design = design;
}

void BrandForm::setStatus(const Status& status)
{
    m_status = status;
}

LabeledField* BrandForm::field(const QString&) const
{
    return nullptr;
}

BrandDesign BrandForm::resetForAnotherPDF(BrandDesign design)
{
    return design;
}
