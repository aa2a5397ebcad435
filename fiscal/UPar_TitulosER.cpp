/*
 * Lets the user pick a period and previews one of the fiscal lists for it. The list windows differ
 * in the list value their constructors hand to a shared base, whose Rodar reads the rows of that
 * list and shows them in one common report. The expenses window adds a choice of form: one form
 * goes through that shared path, the other through a layout looked up at run time, which may be
 * absent.
 */
#include "fiscal/UPar_TitulosER.h"

#include "core/Comandos.h"
#include "core/Perfil.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QPushButton>

namespace fiscal {

JanelaListaFiscal::JanelaListaFiscal(db::Database& banco, const QString& nome, livros::Lista lista, QWidget* parent)
    : relatorios::JanelaFiscal(banco, nome, parent), m_lista(lista)
{
}

void JanelaListaFiscal::showEvent(QShowEvent* e)
{
    PeriodoHoje();
    relatorios::JanelaFiscal::showEvent(e);
}

void JanelaListaFiscal::Rodar()
{
    report::MemoryDataSource linhas = livros::LerLista(m_banco, m_lista, Inicio(), Fim());
    TFRel_ListaFiscal rel(m_lista, linhas, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim());
    Mostrar(rel);
}

TFPar_CARDP::TFPar_CARDP(db::Database& banco, QWidget* parent)
    : JanelaListaFiscal(banco, QStringLiteral("TFPar_CARDP"), livros::Lista::CARDP, parent)
{
}

TFPar_CAPER::TFPar_CAPER(db::Database& banco, QWidget* parent)
    : JanelaListaFiscal(banco, QStringLiteral("TFPar_CAPER"), livros::Lista::CAPER, parent)
{
}

TFPar_TitulosPagosER::TFPar_TitulosPagosER(db::Database& banco, QWidget* parent)
    : JanelaListaFiscal(banco, QStringLiteral("TFPar_TitulosPagosER"), livros::Lista::TitulosPagos, parent)
{
}

TFPar_PrevisoesER::TFPar_PrevisoesER(db::Database& banco, QWidget* parent)
    : JanelaListaFiscal(banco, QStringLiteral("TFPar_PrevisoesER"), livros::Lista::Previsoes, parent)
{
}

TFPar_DespesasER::TFPar_DespesasER(db::Database& banco, QWidget* parent)
    : JanelaListaFiscal(banco, QStringLiteral("TFPar_DespesasER"), livros::Lista::Despesas, parent)
{
    CBTipo = Lista(QStringLiteral("Tipo de relatório"), {QStringLiteral("Analítico"), QStringLiteral("Sintético")},
                   QString());
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    CBTipo->setCurrentIndex(1);
    setTabOrder(CBTipo, BitBtn1);
}

void TFPar_DespesasER::Rodar()
{
    // Index 0 is "Analítico"; any other index, the constructor's 1 included, prints the common
    // list.
    if (CBTipo->currentIndex() != 0) {
        JanelaListaFiscal::Rodar();
        return;
    }
    const livros::LayoutDespesasAnalitico& layout = livros::DespesasDiscriminadas();
    // The layout may be unset, so it is tested before it is called; the run then ends with a
    // message, is interrupted and previews nothing.
    if (!layout) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        Interromper();
        return;
    }
    const std::unique_ptr<report::Report> rel =
        layout(m_banco, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim(), perfil::Ativo(25));
    Mostrar(*rel);
}

}
