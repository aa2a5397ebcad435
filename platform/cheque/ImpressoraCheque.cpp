/*
 * Sends a cheque as one line of text to a printer port, or merely records the calls. Criar picks
 * the printer; IniciaPorta must then succeed before the local one's ImprimeCheque, which opens the
 * remembered port afresh for each cheque. Both printers build the line with the same helper, so a
 * recorded call shows the text as it stands before encoding.
 */
#include "platform/cheque/ImpressoraCheque.h"

#include "platform/base/Cp1252.h"
#include "platform/textprint/PortaImpressora.h"

namespace cheque {

namespace {
FabricaImpressoraCheque& fabricaCheque()
{
    static FabricaImpressoraCheque f;
    return f;
}

QString juntarTextosCheque(const QString& banco, const QString& valor, const QString& nominal, const QString& cidade,
                           const QString& data, const QString& mensagem)
{
    // An empty text keeps its place: 341, 10,00, X, no city, 01022030 and no message give
    // "341|10,00|X||01022030|".
    return QStringList{banco, valor, nominal, cidade, data, mensagem}.join(u'|');
}
}

ImpressoraChequeLocal::~ImpressoraChequeLocal() = default;

int ImpressoraChequeLocal::IniciaPorta(const QString& porta)
{
    // The device is reached once per cheque: the port is only checked here.
    textprint::PortaImpressora p;
    // A port that opens but fails to close also counts as not ready.
    m_aberta = p.Abrir(porta, m_portas) && p.Fechar();
    m_porta = porta;
    return m_aberta ? Sucesso : ErroComunicacao;
}

int ImpressoraChequeLocal::ImprimeCheque(const QString& banco, const QString& valor, const QString& nominal,
                                         const QString& cidade, const QString& data, const QString& mensagem)
{
    if (!m_aberta) return ErroComunicacao;
    if (banco.trimmed().isEmpty() || valor.trimmed().isEmpty()) return ParametroInvalido;
    textprint::PortaImpressora p;
    if (!p.Abrir(m_porta, m_portas)) return ErroComunicacao;
    const bool ok = p.Escrever(cp1252::encode(juntarTextosCheque(banco, valor, nominal, cidade, data, mensagem)) + "\r\n");
    // Fechar stands first so that a failed write still closes the port; with `ok` first, && would
    // skip it.
    return p.Fechar() && ok ? Sucesso : ErroComunicacao;
}

int ImpressoraChequeLocal::FechaPorta()
{
    // Nothing is left open here; clearing the flag makes ImprimeCheque answer 0 until IniciaPorta
    // succeeds again.
    m_aberta = false;
    return Sucesso;
}

int ImpressoraChequeGravada::IniciaPorta(const QString& porta)
{
    chamadas << QStringLiteral("IniciaPorta ") + porta;
    return resultadoInicia;
}

int ImpressoraChequeGravada::ImprimeCheque(const QString& banco, const QString& valor, const QString& nominal,
                                           const QString& cidade, const QString& data, const QString& mensagem)
{
    chamadas << QStringLiteral("ImprimeCheque ") + juntarTextosCheque(banco, valor, nominal, cidade, data, mensagem);
    return resultadoImprime;
}

int ImpressoraChequeGravada::FechaPorta()
{
    chamadas << QStringLiteral("FechaPorta");
    return Sucesso;
}

void DefinirFabrica(FabricaImpressoraCheque fabrica) { fabricaCheque() = std::move(fabrica); }

std::unique_ptr<ImpressoraCheque> Criar(const textprint::MapaPortas* portas)
{
    if (fabricaCheque()) return fabricaCheque()(portas);
    // The printer keeps `portas` as a bare pointer, so the map must outlive it.
    return std::make_unique<ImpressoraChequeLocal>(portas);
}

}
