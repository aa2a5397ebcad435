/*
 * Keeps the one process-wide pointer to the CT-e implementation and supplies the interface's
 * default behaviour. Default commands show the not-available message, those with a result also
 * returning false, while the two pre-checks return an empty text, meaning no objection. The
 * pointer is not owned here, so the implementation must outlive its use.
 */
#include "sales/EmissaoCTe.h"

#include "core/Comandos.h"
#include "core/Perfil.h"
#include "platform/ui/Mensagens.h"

namespace sales {

namespace {
IEmissaoCTe* g_emissaoCTe = nullptr;
}

void DefinirEmissaoCTe(IEmissaoCTe* e) { g_emissaoCTe = e; }
IEmissaoCTe* EmissaoCTe() { return g_emissaoCTe; }

QString IEmissaoCTe::CamposFaltando(const PedidoCTe&) { return {}; }

bool IEmissaoCTe::ImprimirPapel(const PedidoCTe&, int, const QString&)
{
    ui::ShowMessage(comandos::MensagemIndisponivel);
    return false;
}

bool IEmissaoCTe::CancelarAutorizado(const PedidoCTe&, const QString&)
{
    ui::ShowMessage(comandos::MensagemIndisponivel);
    return false;
}

QString IEmissaoCTe::RecusaCancelamento(db::Database&, const QString&) { return {}; }

bool IEmissaoCTe::CartaCorrecao(const PedidoCTe&, QWidget*)
{
    ui::ShowMessage(comandos::MensagemIndisponivel);
    return false;
}

void IEmissaoCTe::MostrarChave(const PedidoCTe&, QWidget*) { ui::ShowMessage(comandos::MensagemIndisponivel); }

// Refuses even a well-formed key until an implementation overrides it.
bool IEmissaoCTe::ChaveCTeValida(const QString&) { return false; }

void IEmissaoCTe::Conferencia(const PedidoCTe&, QWidget*) { ui::ShowMessage(comandos::MensagemIndisponivel); }

void IEmissaoCTe::ReciboFrete(const PedidoCTe&, const QString&) { ui::ShowMessage(comandos::MensagemIndisponivel); }

int PerfilDoConhecimentoPapel()
{
    // With only 362 active the result is still 355; below, list order decides, so 359 and 406
    // together give 359.
    if (perfil::Ativo(355) || perfil::Ativo(362)) return 355;
    for (const int n : {356, 359, 385, 402, 406, 427})
        if (perfil::Ativo(n)) return n;
    return 0;
}

}
