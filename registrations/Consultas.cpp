#include "registrations/Consultas.h"

#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "registrations/PrevisaoSinteticas.h"
#include "registrations/TabelasICMS.h"
#include "registrations/UCadastroICMS.h"
#include "registrations/UCadastroIS.h"
#include "registrations/UClientes.h"
#include "registrations/UFornecedores2.h"
#include "registrations/UGrupos2.h"
#include "registrations/UPlacas.h"
#include "registrations/UPlanoContas.h"
#include "registrations/UServicos.h"
#include "platform/ui/Mensagens.h"

namespace registrations {

namespace {
// The windows work on the shared data module, which exists once a user
// has logged in.
template <class Janela>
comandos::Fabrica fabrica()
{
    return []() -> QWidget* {
        if (!DataModule1) {
            ui::ShowMessage(comandos::MensagemIndisponivel);
            return nullptr;
        }
        try {
            return new Janela;
        } catch (const db::Error& e) {
            ui::ErroPadrao(e.message());
            return nullptr;
        }
    };
}
}

void AtualizarPrevisaoContasSinteticas()
{
    if (!DataModule1) return;
    try {
        AtualizarPrevisaoSinteticas(DataModule1->DBCadastros);
        DataModule1->TDespesas.Close();
        DataModule1->TDespesas.Open();
    } catch (const db::Error& e) {
        ui::ErroPadrao(e.message());
    }
}

void RegistrarConsultas()
{
    DeclararTabelasICMS();
    comandos::RegistrarJanela(QStringLiteral("TFClientes"), fabrica<TFClientes>());
    comandos::RegistrarJanela(QStringLiteral("TFFornecedores2"), fabrica<TFFornecedores2>());
    comandos::RegistrarJanela(QStringLiteral("TFGrupos2"), fabrica<TFGrupos2>());
    comandos::RegistrarJanela(QStringLiteral("TFPlanoContas"), fabrica<TFPlanoContas>());
    comandos::RegistrarJanela(QStringLiteral("TFServicos"), fabrica<TFServicos>());
    comandos::RegistrarJanela(QStringLiteral("TFCadastroICMS"), fabrica<TFCadastroICMS>());
    comandos::RegistrarJanela(QStringLiteral("TFCadastroIS"), fabrica<TFCadastroIS>());
    comandos::RegistrarJanela(QStringLiteral("TFPlacas"), fabrica<TFPlacas>());
    comandos::RegistrarRotina(QStringLiteral("AtualizarPrevisaoSinteticas"), AtualizarPrevisaoContasSinteticas);
}

}
