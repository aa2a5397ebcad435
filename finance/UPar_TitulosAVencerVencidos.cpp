/*
 * Asks for a due-date period, a seller and a city, then previews the receivables of the branches
 * as a report. The constructor fills both lists from the database, Rodar turns the choices into a
 * filter, reads the data and hands it to the report, and a registered factory builds the window
 * under its name.
 */
#include "finance/UPar_TitulosAVencerVencidos.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/URel_TitulosAVencerVencidos.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"
#include "sales/ListasRelatorio.h"

#include <QComboBox>

TFPar_TitulosAVencerVencidos::TFPar_TitulosAVencerVencidos(db::Database& banco,
                                                           finance::multiempresa::PercorrerFiliais filiais,
                                                           QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco), m_filiais(std::move(filiais))
{
    setObjectName(QStringLiteral("FPar_TitulosAVencerVencidos"));
    setMinimumWidth(sales::listas::LarguraJanela);
    FicaAbertaComNF62 = false;
    sales::listas::Itens vendedores;
    QStringList cidades;
    ui::ExecutarAcao([&] {
        vendedores = sales::listas::Vendedores(banco);
        const db::sql::Statement q = db::sql::exec(
            banco, QStringLiteral("SELECT DISTINCT Cidade FROM Cad_Clientes WHERE Cidade IS NOT NULL ORDER BY Cidade"));
        // Trimming can make two distinct values equal, so contains() drops the repeat: "Santos"
        // and "Santos " give one entry, and a city of blanks gives none.
        while (q->next())
            if (const QString c = q->value(0).toString().trimmed(); !c.isEmpty() && !cidades.contains(c)) cidades << c;
        db::sql::checkFetch(*q);
    });
    CBVendedores = Lista(QStringLiteral("Vendedor"), sales::listas::Nomes(vendedores));
    CBVendedores->setObjectName(QStringLiteral("CBVendedores"));
    // Each name keeps its own code: two sellers of one name stay apart.
    sales::listas::Codigos(CBVendedores, vendedores, 1);
    CBCidade = Lista(QStringLiteral("Cidade"), cidades);
    CBCidade->setObjectName(QStringLiteral("CBCidade"));
}

void TFPar_TitulosAVencerVencidos::Rodar()
{
    // Without a branch walker there is nothing to read, so the run is interrupted before a filter
    // is built.
    if (!m_filiais) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        Interromper();
        return;
    }
    finance::multiempresa::Filtro f;
    f.inicio = Inicio();
    f.fim = Fim();
    // Entry 0 stands for all sellers, so the filter then keeps its default seller.
    if (CBVendedores->currentIndex() > 0) f.vendedor = CBVendedores->currentData().toString();
    f.cidade = Escolha(CBCidade);
    // A branch that cannot be read stops the run here (db::Error names it):
    // no total is printed without one of the branches.
    finance::multiempresa::Dados dados = finance::multiempresa::Ler(m_banco, m_filiais, f);
    // dados is moved into the report and must not be used after this line.
    TFRel_TitulosAVencerVencidos rel(std::move(dados), core::DadosEmpresaRelatorio(m_banco), f.inicio, f.fim);
    Mostrar(rel);
}

namespace finance {

void RegistrarTitulosMultiEmpresa()
{
    comandos::RegistrarJanela(QStringLiteral("TFPar_TitulosAVencerVencidos"), []() -> QWidget* {
        DeclararTabelas();
        auto* w = new TFPar_TitulosAVencerVencidos(bd::Bancos().Database1, multiempresa::Filiais());
        // The window frees itself on closing, so nobody else may delete it.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
}

}
