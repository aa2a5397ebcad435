/*
 * Lets the user pick an operation through three linked drop-downs, plus a chart account. The
 * description chosen decides which branches and accounts are offered, and confirmation turns the
 * three texts back into one code.
 */
#include "receivables/UConfOperacao2.h"

#include "core/Perfil.h"
#include "receivables/Escolhas.h"

using namespace receivables;

TFConfOperacao2::TFConfOperacao2(db::Database& banco, QWidget* parent) : DialogoEscolha(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("FConfOperacao2"));
    CBOperacao = combo(QStringLiteral("CBOperacao"), QStringLiteral("Operação financeira"));
    CBAgencia = combo(QStringLiteral("CBAgencia"), QStringLiteral("Agência"));
    CBCC = combo(QStringLiteral("CBCC"), QStringLiteral("C/C"));
    CBPlanoContas = combo(QStringLiteral("CBPlanoContas"), QStringLiteral("Plano de contas"));
    preencher(CBOperacao, escolhas::DescricoesOperacoes(banco));
    // Called by hand because the signal is connected only at the end of the constructor; it fills
    // branch and account for the first description.
    CBOperacaoChange();
    const escolhas::ListaPlanos planos = escolhas::PlanosOperacao(banco, perfil::Ativo(69) || perfil::Ativo(71));
    preencher(CBPlanoContas, planos.itens, planos.escolhido);
    connect(CBOperacao, &QComboBox::currentIndexChanged, this, [this] { CBOperacaoChange(); });
}

void TFConfOperacao2::CBOperacaoChange()
{
    const escolhas::AgenciasContas a = escolhas::AgenciasDe(m_banco, CBOperacao->currentText());
    preencher(CBAgencia, a.agencias);
    preencher(CBCC, a.contas);
}

void TFConfOperacao2::confirmar()
{
    m_operacao = escolhas::OperacaoEscolhida(m_banco, CBOperacao->currentText(), CBAgencia->currentText(),
                                             CBCC->currentText());
    // Cleared first, so an earlier choice does not survive when "Não alterar" is selected now.
    m_plano.clear();
    if (CBPlanoContas->currentIndex() >= 0 && CBPlanoContas->currentText() != escolhas::NaoAlterar)
        m_plano = escolhas::ContaDe(m_banco, CBPlanoContas->currentText(), true);
    m_resultado = Resposta{m_operacao, m_plano};
}

