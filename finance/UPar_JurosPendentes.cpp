/*
 * Lists open interest titles, for one client or for all, with a total at the end, and also
 * registers the routine for monthly expenses. The window fills its client list from the names on
 * file; Rodar turns the chosen name into a code, reads the titles and prints them. The routine
 * opens no window: it runs straight from the command, with today's date.
 */
#include "finance/UPar_JurosPendentes.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "finance/JurosDespesasMensais.h"
#include "finance/TabelasFinanceiro.h"
#include "finance/URel_DespesasMensais.h"
#include "platform/db/Sql.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>

namespace finance {

TFRel_JurosPendentes::TFRel_JurosPendentes(report::MemoryDataSource& titulos, const report::DadosEmpresa& e)
    : RelTitulos(titulos, e, QStringLiteral("Juros pendentes"))
{
    // The columns fill 190: the last starts at 158 and is 32 wide. Valor must stay at index 4,
    // which the total below uses for its place.
    const QList<ColunaTitulos> cols{Col(0, 20, "Vencimento", "Vencimento", "dd/mm/yyyy"),
                                    Col(22, 20, "Emissão", "Emissao", "dd/mm/yyyy"),
                                    Col(44, 30, "Documento", "Documento"),
                                    Col(76, 80, "Cliente", "Nome"),
                                    Col(158, 32, "Valor", "Valor", "R$ #,##0.00 ", true)};
    Legendas(columnHeader(), 0, cols);
    Linha(cols);
    // A sum without a group, so it runs over all the titles listed.
    report::Sum& s = Soma(QStringLiteral("Valor"));
    summary().line(0, 0.2, contentWidth());
    Total(summary(), 0.5, cols[4], s, {}, QStringLiteral("R$ #,##0.00 "));
}

void RegistrarJurosDespesasMensais()
{
    comandos::RegistrarJanela(QStringLiteral("TFPar_JurosPendentes"), []() -> QWidget* {
        DeclararTabelas();
        auto* w = new TFPar_JurosPendentes(bd::Bancos().Database1);
        // Qt deletes the window when it closes, so nobody may keep the pointer for use after that.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    comandos::RegistrarRotina(QStringLiteral("DespesasMensais"), [] {
        DeclararTabelas();
        ui::ExecutarAcao([&] {
            // Lives inside the action, so the wait cursor ends with it, whether the routine
            // returns or throws.
            ui::CursorEspera espera;
            DespesasMensais(bd::Bancos().Database1, QDate::currentDate());
        });
    });
}

}

TFPar_JurosPendentes::TFPar_JurosPendentes(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FPar_JurosPendentes"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    // No period: the list is every open interest title.
    for (QWidget* w : {static_cast<QWidget*>(DTPInicio), static_cast<QWidget*>(DTPFinal)}) Campos->setRowVisible(w, false);
    QStringList nomes;
    ui::ExecutarAcao([&] {
        // DISTINCT joins clients of the same name into one entry, which is why Rodar has to settle
        // for one code per name.
        const db::sql::Statement q = db::sql::exec(
            m_banco, QStringLiteral("SELECT DISTINCT Nome FROM Cad_Clientes WHERE Nome IS NOT NULL ORDER BY Nome"));
        while (q->next())
            if (!q->value(0).toString().isEmpty()) nomes << q->value(0).toString();
        // next() gives false both after the last row and on a failed fetch, so the statement is
        // checked once the loop is over.
        db::sql::checkFetch(*q);
    });
    CBClientes = Lista(QStringLiteral("Cliente"), nomes);
    CBClientes->setObjectName(QStringLiteral("CBClientes"));
    CBClientes->setMinimumWidth(280);
}

void TFPar_JurosPendentes::Rodar()
{
    // Left unset for entry 0, which asks for the titles of every client.
    std::optional<QString> cliente;
    // A name no longer on file gives no code and so no title, never all of them.
    if (CBClientes->currentIndex() > 0) cliente = finance::juros::PrimeiroClienteDoNome(m_banco, CBClientes->currentText());
    report::MemoryDataSource titulos = finance::juros::Ler(m_banco, cliente);
    finance::TFRel_JurosPendentes r(titulos, core::DadosEmpresaRelatorio(m_banco));
    Mostrar(r);
}
