// What every window gets from the platform, as a clerk meets it: grid column
// titles read whole whatever width a window gives them.
#include "platform/ui/TitulosColunas.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

QStandardItemModel* modeloComTitulos(QObject* dono, const QStringList& titulos)
{
    auto* m = new QStandardItemModel(3, int(titulos.size()), dono);
    m->setHorizontalHeaderLabels(titulos);
    return m;
}

TEST(TitulosColunas, ANarrowColumnIsWidenedToItsTitleAndKeptSo)
{
    const QStringList titulos = {QStringLiteral("Plano de contas"), QStringLiteral("Margem"),
                                 QStringLiteral("Pr. desconto"), QStringLiteral("Entrada(qtd)"), QStringLiteral("Nome")};
    QTableView grade;
    grade.setModel(modeloComTitulos(&grade, titulos));
    grade.horizontalHeader()->setStretchLastSection(true);
    // Widths a window wished for: narrower than the titles but the second,
    // which is wider than its title and stays so.
    const int larguras[] = {60, 200, 40, 30, 20};
    for (int i = 0; i < 5; ++i) grade.setColumnWidth(i, larguras[i]);
    grade.resize(900, 200);
    grade.show();
    QApplication::processEvents();
    QHeaderView* h = grade.horizontalHeader();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(titulos[i].toStdString());
        EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i));
    }
    EXPECT_EQ(h->sectionSize(1), 200);

    // The window sets its widths again (another view of the grid).
    grade.setColumnWidth(0, 25);
    grade.setColumnWidth(2, 250);
    QApplication::processEvents();
    EXPECT_GE(h->sectionSize(0), h->sectionSizeHint(0));
    EXPECT_EQ(h->sectionSize(2), 250);

    // Columns of a new model fit too.
    grade.setModel(modeloComTitulos(&grade, {QStringLiteral("Vencimento do título"), QStringLiteral("Valor")}));
    grade.setColumnWidth(0, 20);
    QApplication::processEvents();
    EXPECT_GE(h->sectionSize(0), h->sectionSizeHint(0));
}

}
