#pragma once
// A line typed in a warehouse document's lines grid as a clerk types it:
// the cells of the line being typed (a new one when none is), then Enter on
// the column `ultima`, which posts the line at the last column.
#include "platform/db/Dataset.h"
#include "platform/ui/GradeEdicao.h"

#include <QList>
#include <QPair>
#include <QString>
#include <gtest/gtest.h>

namespace estoqueteste {

inline void DigitarLinha(ui::GradeEdicao* g, db::Dataset& ds, const QList<QPair<const char*, QString>>& celulas,
                         const char* ultima)
{
    ui::ModeloEdicao* m = g->Modelo();
    if (ds.state() != db::State::Insert && ds.state() != db::State::Edit) ds.Insert();
    m->recarregar();
    const int l = m->linhaAtual();
    for (const auto& [campo, texto] : celulas) ASSERT_TRUE(g->Digitar(l, m->coluna(QLatin1String(campo)), texto));
    g->setCurrentIndex(m->index(l, m->coluna(QLatin1String(ultima))));
    g->Enter();
}

}
