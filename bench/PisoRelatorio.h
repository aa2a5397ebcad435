#pragma once
// The floor of a report: its statements run through a plain QSqlQuery that
// reads every column of every row, and as many lines painted with
// QPdfWriter, cell by cell, as the report prints.
#include "core/ComandoSQL.h"
#include "platform/db/Database.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <benchmark/benchmark.h>

namespace pisorel {

// Runs `sql` with `valores` bound in order; returns the rows read.
inline int LerTudo(db::Database& d, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(d.connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < valores.size(); ++i) q.bindValue(i, valores[i]);
    q.exec();
    int n = 0;
    const int colunas = q.record().count();
    while (q.next()) {
        for (int c = 0; c < colunas; ++c) benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    return n;
}

inline int LerTudo(db::Database& d, const core::ComandoSQL& c) { return LerTudo(d, c.texto(), c.valores()); }

// How the floor's page is laid out: paper, orientation, font, lines a page,
// and in device units the columns' step, the first line's top and the
// lines' height.
struct Folha {
    QPageSize::PageSizeId papel = QPageSize::A4;
    bool paisagem = false;
    QFont fonte;
    int porPagina = 55;
    int passoColuna = 1100;
    int topo = 300;
    int altura = 170;
};

// Paints `linhas` lines of `celulas` into the PDF `arquivo`; the cell in
// column `colunaNumero` takes a number that changes from line to line.
inline void Pintar(const QString& arquivo, int linhas, const QStringList& celulas, int colunaNumero, const Folha& f)
{
    QPdfWriter pdf(arquivo);
    pdf.setPageSize(QPageSize(f.papel));
    if (f.paisagem) pdf.setPageOrientation(QPageLayout::Landscape);
    QPainter pintor(&pdf);
    pintor.setFont(f.fonte);
    for (int i = 0; i < linhas; ++i) {
        if (i > 0 && i % f.porPagina == 0) pdf.newPage();
        for (int c = 0; c < celulas.size(); ++c)
            pintor.drawText(100 + c * f.passoColuna, f.topo + (i % f.porPagina) * f.altura,
                            c == colunaNumero ? QString::number(100000 + i) : celulas[c]);
    }
}

// The same with every other cell an amount.
inline void Pintar(const QString& arquivo, int linhas, int colunas, int colunaNumero, const Folha& f)
{
    Pintar(arquivo, linhas, QStringList(colunas, QStringLiteral("1.234,56")), colunaNumero, f);
}

}
