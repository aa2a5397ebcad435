/*
 * Turns a layout routine's texts and printer codes into bytes and sends them to a port that is
 * open only while the layout runs. The four public print functions differ in port map and encoding
 * and all end in imprimir, which opens the port, runs the layout and closes it. Texts are
 * converted by texto() before they reach escrever, while control codes go there directly. A failed
 * write throws through the layout back to imprimir, so layouts need no checks of their own.
 */
#include "core/ImpressaoTexto.h"

#include "core/Configuracao.h"
#include "platform/base/Cp1252.h"
#include "platform/textprint/PortaImpressora.h"
#include "platform/ui/Mensagens.h"

namespace {

// Thrown by a failed write so the layout stops at that step; never leaves
// ImprimirTexto.
struct ImpressaoInterrompida {};

}

ImpressaoTexto::ImpressaoTexto(textprint::PortaImpressora& porta, TabelaAcentos tabela, CodificacaoTexto codificacao)
    : m_porta(porta), m_tabela(tabela), m_codificacao(codificacao)
{
}

// Each UTF-16 unit left by Acentuacao gives exactly one byte, so columns aligned after that step
// stay aligned.
QByteArray ImpressaoTexto::ParaImpressora(const QString& texto, TabelaAcentos tabela)
{
    const QString limpo = Acentuacao(texto, tabela);
    QByteArray r;
    r.reserve(limpo.size());
    for (QChar c : limpo) {
        char16_t u = c.unicode();
        if (u < 32 || u == 127) {
            r += ' ';
        } else if (u < 128) {
            r += char(u);
        } else {
            // Decomposition puts the base letter first: "ã" becomes "a" plus a combining tilde,
            // and "a" is sent. A character with no ASCII base, such as "€", becomes "?".
            QString base = QString(c).normalized(QString::NormalizationForm_D);
            char16_t b = base.isEmpty() ? 0 : base[0].unicode();
            r += (b >= 32 && b < 127) ? char(b) : '?';
        }
    }
    return r;
}

QByteArray ImpressaoTexto::ParaWindows1252(const QString& texto)
{
    QString limpo = texto;
    for (QChar& c : limpo) {
        const char16_t u = c.unicode();
        // U+007F to U+009F are control characters in Unicode. The euro sign passes, since its code
        // here is U+20AC even though its Windows-1252 byte is 0x80.
        if (u < 32 || (u >= 127 && u <= 0x9F)) c = QLatin1Char(' ');
    }
    return cp1252::encode(limpo, '?');
}

QByteArray ImpressaoTexto::texto(const QString& t) const
{
    return m_codificacao == CodificacaoTexto::Windows1252 ? ParaWindows1252(t) : ParaImpressora(t, m_tabela);
}

void ImpressaoTexto::escrever(const QByteArray& bytes)
{
    if (!m_porta.Escrever(bytes)) throw ImpressaoInterrompida{};
}

void ImpressaoTexto::Linha(const QString& t) { escrever(texto(t) + textprint::codigo::FimLinha); }
void ImpressaoTexto::Parte(const QString& t) { escrever(texto(t)); }
void ImpressaoTexto::FimLinha() { escrever(textprint::codigo::FimLinha); }

void ImpressaoTexto::Negrito(const QString& t)
{
    // The codes are joined on after texto() has run, because the conversion would turn their ESC
    // into a blank.
    escrever(textprint::codigo::NegritoLiga + texto(t) + textprint::codigo::NegritoDesliga);
}

void ImpressaoTexto::CondensadoLiga() { escrever(textprint::codigo::CondensadoLiga); }
void ImpressaoTexto::CondensadoDesliga() { escrever(textprint::codigo::CondensadoDesliga); }
void ImpressaoTexto::Rascunho() { escrever(textprint::codigo::Rascunho); }
void ImpressaoTexto::LinhaEmBranco() { escrever(textprint::codigo::RetornoCarro + textprint::codigo::FimLinha); }
void ImpressaoTexto::SaltoPagina() { escrever(textprint::codigo::SaltoPagina); }

void ImpressaoTexto::PassoFino(unsigned char n) { escrever(textprint::codigo::Espacamento216(n) + textprint::codigo::FimLinha); }

// Bypasses texto() for the same reason, so the caller's bytes go out unchanged.
void ImpressaoTexto::Codigo(const QByteArray& bytes) { escrever(bytes); }

namespace {

bool imprimir(const QString& porta, const textprint::MapaPortas* portas, TabelaAcentos tabela, CodificacaoTexto codificacao,
              const std::function<void(ImpressaoTexto&)>& layout)
{
    textprint::PortaImpressora p;
    if (!p.Abrir(porta, portas)) {
        ui::ErroPadrao(p.erro());
        return false;
    }
    try {
        ImpressaoTexto impressao(p, tabela, codificacao);
        layout(impressao);
    } catch (const ImpressaoInterrompida&) {
        ui::ErroPadrao(p.erro());
        return false;   // the port was released by the failed write
    }
    // The printout counts as done only if closing succeeds too.
    if (!p.Fechar()) {
        ui::ErroPadrao(p.erro());
        return false;
    }
    return true;
}

}

bool ImprimirTexto(const QString& porta, const textprint::MapaPortas* portas, TabelaAcentos tabela,
                   const std::function<void(ImpressaoTexto&)>& layout)
{
    return imprimir(porta, portas, tabela, CodificacaoTexto::Ascii, layout);
}

bool ImprimirTexto(const QString& porta, TabelaAcentos tabela, const std::function<void(ImpressaoTexto&)>& layout)
{
    return imprimir(porta, &config::Instalacao().PortasImpressora, tabela, CodificacaoTexto::Ascii, layout);
}

bool ImprimirTextoWindows1252(const QString& porta, const textprint::MapaPortas* portas,
                              const std::function<void(ImpressaoTexto&)>& layout)
{
    // Pares16 merely fills the parameter: texto() does not consult the table in Windows-1252 mode.
    return imprimir(porta, portas, TabelaAcentos::Pares16, CodificacaoTexto::Windows1252, layout);
}

bool ImprimirTextoWindows1252(const QString& porta, const std::function<void(ImpressaoTexto&)>& layout)
{
    const textprint::MapaPortas& portas = config::Instalacao().PortasImpressora;
    return imprimir(porta, &portas, TabelaAcentos::Pares16, CodificacaoTexto::Windows1252, layout);
}
