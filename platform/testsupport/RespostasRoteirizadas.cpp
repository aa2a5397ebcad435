/*
 * Stands in for the user at message boxes: each question is recorded, then answered at once from
 * the queue or the default.
 */
#include "platform/testsupport/RespostasRoteirizadas.h"

RespostasRoteirizadas::RespostasRoteirizadas() { m_anterior = ui::InstalarResponder(this); }
RespostasRoteirizadas::~RespostasRoteirizadas() { ui::InstalarResponder(m_anterior); }

bool RespostasRoteirizadas::contem(const QString& trecho) const
{
    for (const QString& t : m_textos)
        if (t.contains(trecho)) return true;
    return false;
}

ui::Resposta RespostasRoteirizadas::responder(const ui::Pergunta& p)
{
    m_textos << p.texto;
    m_perguntas << p;
    if (!m_fila.empty()) {
        ui::Resposta r = m_fila.front();
        m_fila.pop_front();
        return r;
    }
    ui::Resposta r;
    // A default the question does not offer gives way to its first button, or to OK when it lists
    // none.
    r.botao = p.botoes.contains(m_padrao) ? m_padrao : (p.botoes.isEmpty() ? ui::Botao::OK : p.botoes.first());
    r.texto = p.valorInicial;
    return r;
}
