#pragma once
// A responder for the message functions that records every text shown and
// answers from a queue (then with a default), so tests never block on a box.
#include "platform/ui/Mensagens.h"

#include <QStringList>
#include <deque>

class RespostasRoteirizadas : public ui::Responder {
public:
    RespostasRoteirizadas();             // installs itself
    ~RespostasRoteirizadas() override;   // restores the previous responder

    // Next answers, in order; when the queue is empty `padrao` is used.
    void responder(ui::Botao b, const QString& texto = {}) { m_fila.push_back({b, texto}); }
    void padrao(ui::Botao b) { m_padrao = b; }

    const QStringList& textos() const { return m_textos; }
    const QList<ui::Pergunta>& perguntas() const { return m_perguntas; }
    QString ultimo() const { return m_textos.isEmpty() ? QString() : m_textos.last(); }
    // Caption of the last box shown.
    QString ultimoTitulo() const { return m_perguntas.isEmpty() ? QString() : m_perguntas.last().titulo; }
    bool contem(const QString& trecho) const;
    void limpar() { m_textos.clear(); m_perguntas.clear(); }

    ui::Resposta responder(const ui::Pergunta& p) override;

private:
    ui::Responder* m_anterior = nullptr;
    std::deque<ui::Resposta> m_fila;
    ui::Botao m_padrao = ui::Botao::OK;
    QStringList m_textos;
    QList<ui::Pergunta> m_perguntas;
};
