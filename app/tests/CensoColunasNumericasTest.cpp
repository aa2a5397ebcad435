// Every number column of every declared table, with what it takes (kind,
// places, sign and range), is written down once in
// tests/data/colunas-numericas.tsv, the list a person reviews against what
// each column means: a column added or changed without its line there, or a
// line left behind, fails here. To write the list again from the
// declarations after a deliberate change:
//   CENSO_COLUNAS_GRAVAR=1 build-test/app/app_tests --gtest_filter='CensoColunasNumericas.*'
// and review its diff.
#include "bankcollection/TabelasCobranca.h"
#include "core/Agenda.h"
#include "core/DatasPeriodo.h"
#include "core/DigitosCGC.h"
#include "core/Login.h"
#include "core/Tabelas.h"
#include "finance/TabelasFinanceiro.h"
#include "fiscal/CreditoPresumido.h"
#include "fiscal/LivroFiscal.h"
#include "fiscal/MDFe.h"
#include "platform/db/Schema.h"
#include "receivables/TabelasReceber.h"
#include "registrations/RegrasTabelaPrecos.h"
#include "registrations/TabelasCadastros.h"
#include "registrations/TabelasICMS.h"
#include "registrations/TabelasProdutos.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

void declararTudo()
{
    core::DeclararTabelas();
    core::DeclararTabelasDatas();
    core::DeclararTabelaDigitosCGC();
    agenda::DeclararTabela();
    login::DeclararTabelas();
    registrations::DeclararTabelasCadastros();
    registrations::DeclararTabelasProdutos();
    registrations::DeclararTabelasICMS();
    registrations::DeclararTabelaMudancaPrecos();
    sales::DeclararTabelas();
    fiscal::DeclararTabelasLivro();
    fiscal::DeclararTabelasMDFe();
    fiscal::credito::DeclararTabelas();
    receivables::DeclararTabelas();
    finance::DeclararTabelas();
    stock::DeclararTabelas();
    bankcollection::DeclararTabelas();
}

QString caminhoDoCenso() { return QStringLiteral(TEST_DATA_DIR "/colunas-numericas.tsv"); }

const QString kCabecalho = QStringLiteral("# tabela\tcoluna\ttipo\tcasas\tsinal\tfaixa");

}

TEST(CensoColunasNumericas, TheListIsTheDeclarations)
{
    declararTudo();
    QStringList linhas;
    for (const db::TableDef* t : db::Schema::all())
        for (const db::ColumnDef& c : t->columns()) {
            if (c.type != db::FieldType::Money && c.type != db::FieldType::Float && c.type != db::FieldType::Integer)
                continue;
            linhas << t->name() + u'\t' + c.name + u'\t' + formato::DescricaoDoCampo(c.numero);
        }
    const QString gerado = kCabecalho + u'\n' + linhas.join(u'\n') + u'\n';
    if (std::getenv("CENSO_COLUNAS_GRAVAR")) {
        QFile f(caminhoDoCenso());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gerado.toUtf8());
    }
    QFile f(caminhoDoCenso());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminhoDoCenso().toStdString();
    const QStringList lidas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList geradas = gerado.split(u'\n', Qt::SkipEmptyParts);
    const QSet<QString> a(lidas.cbegin(), lidas.cend()), b(geradas.cbegin(), geradas.cend());
    for (const QString& l : geradas)
        EXPECT_TRUE(a.contains(l)) << "declarada, fora da lista: " << l.toStdString();
    for (const QString& l : lidas)
        EXPECT_TRUE(b.contains(l)) << "na lista, não declarada assim: " << l.toStdString();
    EXPECT_EQ(lidas, geradas) << "a lista segue a ordem das tabelas e das colunas";
}
