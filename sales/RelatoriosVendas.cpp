/*
 * Registers six sales windows under the names the menu uses, each with a factory that declares the
 * tables and then builds the dialog over Database1. The name list and the registrations are
 * written separately, so a new report has to be entered in both.
 */
#include "sales/RelatoriosVendas.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "sales/TabelasVendas.h"
#include "sales/UPar_AlterarComissao.h"
#include "sales/UPar_EspelhoSemana.h"
#include "sales/UPar_FaturamentoDiscriminadoUF.h"
#include "sales/UPar_FaturamentoMensal.h"
#include "sales/UPar_TotalVendas.h"

namespace sales {

const QStringList& NomesRelatorios()
{
    static const QStringList nomes = {
        QStringLiteral("TFPar_TotalVendas"),       QStringLiteral("TFPar_AlterarComissao"),
        QStringLiteral("TFPar_EspelhoSemana"),     QStringLiteral("TFPar_Atendimento"),
        QStringLiteral("TFPar_FaturamentoMensal"), QStringLiteral("TFPar_FaturamentoDiscriminadoUF"),
    };
    return nomes;
}

void RegistrarRelatorios()
{
    // `criar` is captured by copy because the factory outlives this call. The declared return type
    // brings the different dialog pointers to one `QWidget*`. Declaring the tables on each opening
    // is cheap, as only the first call does work.
    const auto registrar = [](const QString& nome, auto criar) {
        comandos::RegistrarJanela(nome, [criar]() -> QWidget* {
            DeclararTabelas();
            return criar(bd::Bancos().Database1);
        });
    };
    registrar(QStringLiteral("TFPar_TotalVendas"), [](db::Database& b) { return new TFPar_TotalVendas(b); });
    registrar(QStringLiteral("TFPar_AlterarComissao"), [](db::Database& b) { return new TFPar_AlterarComissao(b); });
    registrar(QStringLiteral("TFPar_EspelhoSemana"), [](db::Database& b) { return new TFPar_EspelhoSemana(b); });
    registrar(QStringLiteral("TFPar_Atendimento"), [](db::Database& b) { return new TFPar_Atendimento(b); });
    registrar(QStringLiteral("TFPar_FaturamentoMensal"), [](db::Database& b) { return new TFPar_FaturamentoMensal(b); });
    registrar(QStringLiteral("TFPar_FaturamentoDiscriminadoUF"),
              [](db::Database& b) { return new TFPar_FaturamentoDiscriminadoUF(b); });
}

}
