#include "core/ImpressaoTexto.h"

#include "core/Configuracao.h"
#include "platform/textprint/PortaImpressora.h"
#include "platform/ui/Mensagens.h"

namespace {

// Thrown by a failed write so the layout stops at that step; never leaves
// ImprimirTexto.
struct ImpressaoInterrompida {};

}

ImpressaoTexto::ImpressaoTexto(textprint::PortaImpressora& porta, TabelaAcentos tabela)
    : m_porta(porta), m_tabela(tabela)
{
}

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
            QString base = QString(c).normalized(QString::NormalizationForm_D);
            char16_t b = base.isEmpty() ? 0 : base[0].unicode();
            r += (b >= 32 && b < 127) ? char(b) : '?';
        }
    }
    return r;
}

void ImpressaoTexto::escrever(const QByteArray& bytes)
{
    if (!m_porta.Escrever(bytes)) throw ImpressaoInterrompida{};
}

void ImpressaoTexto::Linha(const QString& texto) { escrever(ParaImpressora(texto, m_tabela) + textprint::codigo::FimLinha); }
void ImpressaoTexto::Parte(const QString& texto) { escrever(ParaImpressora(texto, m_tabela)); }
void ImpressaoTexto::FimLinha() { escrever(textprint::codigo::FimLinha); }

void ImpressaoTexto::Negrito(const QString& texto)
{
    escrever(textprint::codigo::NegritoLiga + ParaImpressora(texto, m_tabela) + textprint::codigo::NegritoDesliga);
}

void ImpressaoTexto::CondensadoLiga() { escrever(textprint::codigo::CondensadoLiga + textprint::codigo::FimLinha); }
void ImpressaoTexto::CondensadoDesliga() { escrever(textprint::codigo::CondensadoDesliga + textprint::codigo::FimLinha); }
void ImpressaoTexto::Rascunho() { escrever(textprint::codigo::Rascunho); }
void ImpressaoTexto::LinhaEmBranco() { escrever(textprint::codigo::RetornoCarro + textprint::codigo::FimLinha); }
void ImpressaoTexto::SaltoPagina() { escrever(textprint::codigo::SaltoPagina + textprint::codigo::FimLinha); }

void ImpressaoTexto::PassoFino(unsigned char n)
{
    escrever(textprint::codigo::Espacamento216(n) + textprint::codigo::FimLinha + textprint::codigo::EspacamentoNormal);
}

void ImpressaoTexto::Codigo(const QByteArray& bytes) { escrever(bytes); }

bool ImprimirTexto(const QString& porta, const IniFile* ini, TabelaAcentos tabela,
                   const std::function<void(ImpressaoTexto&)>& layout)
{
    textprint::PortaImpressora p;
    if (!p.Abrir(porta, ini)) {
        ui::ErroPadrao(p.erro());
        return false;
    }
    try {
        ImpressaoTexto impressao(p, tabela);
        layout(impressao);
    } catch (const ImpressaoInterrompida&) {
        ui::ErroPadrao(p.erro());
        return false;   // the port was released by the failed write
    }
    if (!p.Fechar()) {
        ui::ErroPadrao(p.erro());
        return false;
    }
    return true;
}

bool ImprimirTexto(const QString& porta, TabelaAcentos tabela, const std::function<void(ImpressaoTexto&)>& layout)
{
    const IniFile ini = config::ArquivoIni();
    return ImprimirTexto(porta, &ini, tabela, layout);
}
