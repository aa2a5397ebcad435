#include "fiscal/UPar_SEF.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "fiscal/ArquivoSEF.h"
#include "platform/ui/Mensagens.h"

namespace fiscal {

TFPar_SEF::TFPar_SEF(db::Database& banco, QWidget* parent) : core::JanelaRelatorio(parent), m_banco(banco)
{
    setObjectName(QStringLiteral("TFPar_SEF"));
    // The file is written once per run: the window always closes after it.
    FicaAbertaComNF62 = false;
}

void TFPar_SEF::showEvent(QShowEvent* e)
{
    PeriodoHoje();
    core::JanelaRelatorio::showEvent(e);
}

void TFPar_SEF::Rodar()
{
    m_falhou = m_gerado = false;
    try {
        ArquivoSEF(m_banco).Gravar(Inicio(), Fim(), config::PastaTrabalho());
    } catch (const ErroSEF& e) {
        m_falhou = true;
        ui::ErroPadrao(e.mensagem());
        return;
    } catch (...) {
        // A database error reaches the error dialog; the window stays.
        m_falhou = true;
        throw;
    }
    m_gerado = true;
}

void TFPar_SEF::accept()
{
    if (m_falhou) return;
    // The confirmation shows once the hourglass is gone, then the window closes.
    if (m_gerado) ui::ShowMessage(QStringLiteral("Processo realizado com sucesso."));
    m_gerado = false;
    core::JanelaRelatorio::accept();
}

void RegistrarSEF()
{
    comandos::RegistrarJanela(QStringLiteral("TFPar_SEF"),
                              []() -> QWidget* { return new TFPar_SEF(bd::Bancos().Database1); });
}

}
