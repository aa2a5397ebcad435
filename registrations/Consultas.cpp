/*
 * Puts the registration windows, their lookups and one recalculation routine into the command
 * registry under fixed names. What gets registered are factories, so a window is built only when
 * its command runs and looks for the shared data module at that moment. ConsultaDe wraps such a
 * factory into a modal lookup that owns the dialog it receives. The names in ComandosConsultas and
 * the factory arrays in RegistrarConsultas are matched by position, so they must change together.
 */
#include "registrations/Consultas.h"

#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "registrations/CadastrosPequenos.h"
#include "registrations/PrevisaoSinteticas.h"
#include "registrations/TabelasCadastros.h"
#include "registrations/TabelasICMS.h"
#include "registrations/UCadastroICMS.h"
#include "registrations/UCadastroIS.h"
#include "registrations/UClientes.h"
#include "registrations/UFornecedores2.h"
#include "registrations/UGrupos.h"
#include "registrations/UGrupos2.h"
#include "registrations/UOrvalis.h"
#include "registrations/UPlacas.h"
#include "registrations/UPlanoContas.h"
#include "registrations/UServicos.h"
#include "platform/ui/DialogoLocalizar.h"
#include "platform/ui/Mensagens.h"

#include <QPointer>
#include <memory>

namespace registrations {

namespace {
// The windows work on the shared data module, which exists once a user
// has logged in.
template <class Janela>
comandos::Fabrica fabrica()
{
    return []() -> QWidget* {
        // Tested when the command runs, not when it is registered: registration happens at
        // start-up, before a login has created the data module.
        if (!DataModule1) {
            ui::ShowMessage(comandos::MensagemIndisponivel);
            return nullptr;
        }
        return ui::ExecutarAcao([&] {
            return new Janela;
        }, nullptr);
    };
}
}

comandos::Consulta ConsultaDe(comandos::Fabrica criar)
{
    return [criar = std::move(criar)]() -> std::optional<ui::Escolha> {
        QWidget* w = criar();
        // The dialog may be destroyed while exec() runs, for example if it deletes itself on
        // closing. This pointer then becomes null, so the result is not read and the delete below
        // does nothing.
        const QPointer<QWidget> viva(w);
        std::optional<ui::Escolha> r;
        // A null from the factory fails this cast, and so does a widget of another type. Either
        // way the lookup gives no choice, and such a widget is deleted without being shown.
        if (auto* d = qobject_cast<ui::DialogoLocalizar*>(w)) {
            d->exec();
            if (viva) r = d->Resultado();
        }
        delete viva.data();
        return r;
    };
}

void AtualizarPrevisaoContasSinteticas()
{
    if (!DataModule1) return;
    ui::ExecutarAcao([&] {
        // Recomputing comes first so that the reopened table reads the new values; if it throws,
        // TDespesas has not been closed.
        AtualizarPrevisaoSinteticas(DataModule1->DBCadastros);
        DataModule1->TDespesas.Close();
        DataModule1->TDespesas.Open();
    });
}

const QStringList& ComandosConsultas()
{
    // Positions matter: 0-7 are windows (0-4 also lookups), 8 is the routine and 9-19 are the
    // small registers. A name inserted in the middle shifts the pairing in RegistrarConsultas.
    static const QStringList nomes = {"TFClientes", "TFFornecedores2", "TFGrupos2", "TFPlanoContas", "TFServicos",
                                      "TFCadastroICMS", "TFCadastroIS", "TFPlacas", "AtualizarPrevisaoSinteticas",
                                      "TFContatosClientes", "TFContatosFornecedores", "TFSuperGruposProdutos",
                                      "TFGrupoClientes", "TFAreasCliente", "TFGrupoFornecedor",
                                      "TFSuperGruposDespesas", "TFGruposDespesas", "TFGrupos", "TFOrvalisTaxas",
                                      "TFOrvalisCadOrigemDestino"};
    return nomes;
}

void RegistrarConsultas()
{
    DeclararTabelasICMS();
    const comandos::Fabrica fabricas[] = {fabrica<TFClientes>(), fabrica<TFFornecedores2>(), fabrica<TFGrupos2>(),
                                          fabrica<TFPlanoContas>(), fabrica<TFServicos>(), fabrica<TFCadastroICMS>(),
                                          fabrica<TFCadastroIS>(), fabrica<TFPlacas>()};
    for (int i = 0; i < 8; ++i) comandos::RegistrarJanela(ComandosConsultas()[i], fabricas[i]);
    // The five lookups, for the windows of the later subsystems.
    for (int i = 0; i < 5; ++i) comandos::RegistrarConsulta(ComandosConsultas()[i], ConsultaDe(fabricas[i]));
    comandos::RegistrarRotina(ComandosConsultas()[8], AtualizarPrevisaoContasSinteticas);

    DeclararTabelasCadastros();
    const comandos::Fabrica pequenos[] = {fabrica<TFContatosClientes>(), fabrica<TFContatosFornecedores>(),
                                          fabrica<TFSuperGruposProdutos>(), fabrica<TFGrupoClientes>(),
                                          fabrica<TFAreasCliente>(), fabrica<TFGrupoFornecedor>(),
                                          fabrica<TFSuperGruposDespesas>(), fabrica<TFGruposDespesas>(),
                                          fabrica<TFGrupos>(), fabrica<TFOrvalisTaxas>(),
                                          fabrica<TFOrvalisCadOrigemDestino>()};
    // The offset 9 steps over the eight windows and the routine; the last factory, i = 10, takes
    // name 19.
    for (int i = 0; i < 11; ++i) comandos::RegistrarJanela(ComandosConsultas()[9 + i], pequenos[i]);
}

}
