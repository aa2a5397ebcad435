#include "core/RegistroFixo.h"

RegistroFixo::RegistroFixo(int comprimento, QString nome) : m_comprimento(comprimento), m_nome(std::move(nome))
{
    m_texto.reserve(comprimento);
}

void RegistroFixo::recusar(int posicao, int largura, const QString& motivo) const
{
    const QString registro = m_nome.isEmpty() ? QStringLiteral("Registro") : QStringLiteral("Registro %1").arg(m_nome);
    throw Erro(QStringLiteral("%1, posições %2 a %3: %4").arg(registro).arg(posicao).arg(posicao + largura - 1).arg(motivo));
}

void RegistroFixo::colocar(int posicao, int largura, const QString& campo)
{
    if (largura <= 0) recusar(posicao, largura, QStringLiteral("campo sem largura."));
    if (posicao != Posicao())
        recusar(posicao, largura, QStringLiteral("o campo deveria começar na posição %1.").arg(Posicao()));
    if (posicao + largura - 1 > m_comprimento)
        recusar(posicao, largura, QStringLiteral("o campo passa do fim do registro (%1 posições).").arg(m_comprimento));
    m_texto += campo;
}

RegistroFixo& RegistroFixo::Texto(int posicao, int largura, const QString& valor, Formato formato)
{
    QString t = valor.left(qMax(0, largura));
    for (QChar& c : t)
        if (c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char(' ');
    const QString fill(qMax(0, largura - int(t.size())), formato.preenchimento);
    colocar(posicao, largura, formato.alinhamento == Alinhamento::Esquerda ? t + fill : fill + t);
    return *this;
}

RegistroFixo& RegistroFixo::digitos(int posicao, int largura, const QString& d, const QString& oque)
{
    if (d.size() > largura)
        recusar(posicao, largura, QStringLiteral("%1 %2 não cabe em %3 dígitos.").arg(oque, d).arg(largura));
    colocar(posicao, largura, QString(largura - d.size(), QLatin1Char('0')) + d);
    return *this;
}

RegistroFixo& RegistroFixo::Numero(int posicao, int largura, qint64 valor)
{
    if (valor < 0) recusar(posicao, largura, QStringLiteral("o número %1 é negativo.").arg(valor));
    return digitos(posicao, largura, QString::number(valor), QStringLiteral("o número"));
}

RegistroFixo& RegistroFixo::Digitos(int posicao, int largura, const QString& d)
{
    for (QChar c : d)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            recusar(posicao, largura, QStringLiteral("\"%1\" deveria ter somente dígitos.").arg(d));
    return digitos(posicao, largura, d, QStringLiteral("o número"));
}

RegistroFixo& RegistroFixo::Centavos(int posicao, int largura, qint64 centavos)
{
    const qint64 a = centavos < 0 ? -centavos : centavos;
    const QString valor = QStringLiteral("%1%2,%3").arg(centavos < 0 ? QStringLiteral("-") : QString()).arg(a / 100)
                              .arg(a % 100, 2, 10, QLatin1Char('0'));
    if (centavos < 0) recusar(posicao, largura, QStringLiteral("o valor %1 é negativo.").arg(valor));
    if (QString::number(centavos).size() > largura)
        recusar(posicao, largura, QStringLiteral("o valor %1 não cabe em %2 dígitos.").arg(valor).arg(largura));
    return digitos(posicao, largura, QString::number(centavos), QStringLiteral("o valor"));
}

RegistroFixo& RegistroFixo::Valor(int posicao, int largura, Currency valor) { return Centavos(posicao, largura, valor.cents()); }

RegistroFixo& RegistroFixo::Data(int posicao, const QDate& data, const QString& formato)
{
    const int largura = int(formato.size());
    if (!data.isValid()) return Zeros(posicao, largura);
    const QString t = data.toString(formato);
    if (t.size() != largura) recusar(posicao, largura, QStringLiteral("formato de data \"%1\" sem largura fixa.").arg(formato));
    colocar(posicao, largura, t);
    return *this;
}

RegistroFixo& RegistroFixo::Fixo(int posicao, const QString& texto)
{
    colocar(posicao, int(texto.size()), texto);
    return *this;
}

RegistroFixo& RegistroFixo::Brancos(int posicao, int largura)
{
    colocar(posicao, largura, QString(qMax(0, largura), QLatin1Char(' ')));
    return *this;
}

RegistroFixo& RegistroFixo::Zeros(int posicao, int largura)
{
    colocar(posicao, largura, QString(qMax(0, largura), QLatin1Char('0')));
    return *this;
}

QString RegistroFixo::Texto() const
{
    if (m_texto.size() != m_comprimento)
        recusar(Posicao(), m_comprimento - int(m_texto.size()),
                QStringLiteral("faltam campos: o registro tem %1 de %2 posições.").arg(m_texto.size()).arg(m_comprimento));
    return m_texto;
}
