/*
 * Turns the period, the type and three profile switches into an OpcoesRegistro, generates the
 * register from it, stores it under a run and previews that run. The window is created by a
 * factory registered under its name.
 */
#include "fiscal/UPar_RegistroEntrada.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "fiscal/URel_RegistroEntrada.h"

#include <QComboBox>

namespace fiscal {

TFPar_RegistroEntrada::TFPar_RegistroEntrada(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("TFPar_RegistroEntrada"));
    CBTipo = Lista(QStringLiteral("Tipo"),
                   {QStringLiteral("Completo"), QStringLiteral("Incentivados"), QStringLiteral("Não incentivados")},
                   QString());
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
}

TipoRegistro TFPar_RegistroEntrada::Tipo() const
{
    // Follows the order of the entries in CBTipo; no selection counts as "Completo".
    switch (CBTipo->currentIndex()) {
    case 1: return TipoRegistro::Incentivados;
    case 2: return TipoRegistro::NaoIncentivados;
    default: return TipoRegistro::Completo;
    }
}

OpcoesRegistro TFPar_RegistroEntrada::Opcoes() const
{
    OpcoesRegistro o;
    o.inicio = Inicio();
    o.fim = Fim();
    o.tipo = Tipo();
    // The switches are asked for on each call and not kept in the window.
    o.nf69 = perfil::Ativo(69);
    o.nf78 = perfil::Ativo(78);
    o.nf244 = perfil::Ativo(244);
    return o;
}

void TFPar_RegistroEntrada::Rodar()
{
    // Each run starts from the base statements and the current choices, and
    // its rows are dropped once the preview closes.
    const OpcoesRegistro o = Opcoes();
    // Must live until Mostrar returns, because the report finds its rows by this run's Id().
    // Gravar has to come before the report.
    ExecucaoLivro execucao(m_banco);
    execucao.Gravar(GerarRegistroEntrada(m_banco, o));
    // Only a restricted register carries a label: "Incentivados" gives Incentivados, while
    // "Completo" gives Nenhum.
    const RotuloRegistro rotulo = o.tipo == TipoRegistro::NaoIncentivados ? RotuloRegistro::NaoIncentivados
                                  : o.tipo == TipoRegistro::Incentivados  ? RotuloRegistro::Incentivados
                                                                          : RotuloRegistro::Nenhum;
    TFRel_RegistroEntrada rel(m_banco, core::DadosEmpresaRelatorio(m_banco), execucao.Id(), rotulo);
    Mostrar(rel);
}

void RegistrarRegistroEntrada()
{
    // The tables are declared each time the factory runs, before the window exists. The window has
    // no parent, so whoever calls the factory receives it to manage.
    comandos::RegistrarJanela(QStringLiteral("TFPar_RegistroEntrada"), []() -> QWidget* {
        DeclararTabelasLivro();
        return new TFPar_RegistroEntrada(bd::Bancos().Database1);
    });
}

}
