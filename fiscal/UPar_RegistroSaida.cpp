/*
 * Generates the register of a period for the chosen kind of person, stores it under a run and
 * previews it in analytic or synthetic form. The analytic report is given the run's Id(), the
 * synthetic one the period.
 */
#include "fiscal/UPar_RegistroSaida.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "fiscal/URel_RegistroSaida.h"

#include <QComboBox>

namespace fiscal {

TFPar_RegistroSaida::TFPar_RegistroSaida(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("TFPar_RegistroSaida"));
    CBTipo = Lista(QStringLiteral("Tipo"), {QStringLiteral("Analítico"), QStringLiteral("Sintético")}, QString());
    CBTipo->setObjectName(QStringLiteral("CBTipo"));
    // Unlike CBTipo, this list is built without the last argument and so starts with an entry for
    // all. "Pessoa física" is therefore index 1 and "Pessoa jurídica" index 2, as Pessoa()
    // expects.
    CBOpcoes = Lista(QStringLiteral("Opções"), {QStringLiteral("Pessoa física"), QStringLiteral("Pessoa jurídica")});
    CBOpcoes->setObjectName(QStringLiteral("CBOpcoes"));
    // The right that enables the menu group is checked again at each run.
    DireitoExigido = Direito::Faturamento;
}

bool TFPar_RegistroSaida::Sintetico() const { return CBTipo->currentIndex() == 1; }

PessoaRegistro TFPar_RegistroSaida::Pessoa() const
{
    switch (CBOpcoes->currentIndex()) {
    case 1: return PessoaRegistro::Fisica;
    case 2: return PessoaRegistro::Juridica;
    default: return PessoaRegistro::Todos;
    }
}

void TFPar_RegistroSaida::Rodar()
{
    // Each run builds its statements afresh from the current choices; its
    // rows are dropped once the preview closes.
    ExecucaoLivro execucao(m_banco);
    // `execucao` is declared outside the branches, so it outlasts either preview.
    execucao.Gravar(GerarRegistroSaida(m_banco, Inicio(), Fim(), Pessoa()));
    const report::DadosEmpresa empresa = core::DadosEmpresaRelatorio(m_banco);
    if (Sintetico()) {
        TFRel_RegistroSaida193 rel(m_banco, empresa, Inicio(), Fim());
        Mostrar(rel);
    } else {
        TFRel_RegistroSaida rel(m_banco, empresa, execucao.Id());
        Mostrar(rel);
    }
}

void RegistrarRegistroSaida()
{
    // The name must match the one the menu uses. Declaring the tables inside the factory puts it
    // ahead of any run of the window.
    comandos::RegistrarJanela(QStringLiteral("TFPar_RegistroSaida"), []() -> QWidget* {
        DeclararTabelasLivro();
        return new TFPar_RegistroSaida(bd::Bancos().Database1);
    });
}

}
