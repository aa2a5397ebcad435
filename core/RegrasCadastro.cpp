/*
 * Works out the next code of a register from its highest one, picks the edit mask by person type
 * and lists the protected accounts. A code that cannot be computed throws db::Error with the text
 * for the user; the other functions just answer with a value. Nothing is kept between calls but
 * one constant list.
 */
#include "core/RegrasCadastro.h"

#include "core/Rotinas.h"
#include "platform/db/Sql.h"

namespace regras {

std::optional<QString> MascaraPorTipo(const QString& tipo)
{
    if (tipo == u"F") return MascaraCPF;
    if (tipo == u"J") return MascaraCNPJ;
    return std::nullopt;
}

QString ProximoCodigo(const QString& cadastro, const QString& ultimo, const QString& primeiro, int largura,
                      int larguraColuna)
{
    const QString u = ultimo.trimmed();
    if (u.isEmpty()) return primeiro;
    bool ok = false;
    const qlonglong n = u.toLongLong(&ok);
    if (!ok || n < 0)
        throw db::Error(QStringLiteral("O último código do cadastro de %1 (\"%2\") não é um número inteiro: "
                                       "não é possível calcular o próximo código.")
                            .arg(cadastro, u));
    // With width 0 the length of the last code counts: "0041" gives "0042". Padding never cuts, so
    // "99" becomes "100", and the size test below is what refuses it in a two-character column.
    const QString codigo = ZerosEsquerdaCurto(n + 1, largura > 0 ? largura : int(u.size()));
    if (larguraColuna > 0 && codigo.size() > larguraColuna)
        throw db::Error(QStringLiteral("O cadastro de %1 não tem mais códigos livres: o código seguinte a \"%2\" "
                                       "não cabe em %3 caracteres.")
                            .arg(cadastro, u)
                            .arg(larguraColuna));
    return codigo;
}

const QStringList& ContasBalanco()
{
    static const QStringList c = {"1",     "1.1",   "1.1.1", "1.1.2", "1.1.3", "1.2",   "1.2.1",
                                  "1.3",   "1.3.1", "1.3.2", "1.3.3", "2",     "2.1",   "2.1.1",
                                  "2.2",   "2.2.1", "2.3",   "2.4",   "2.4.1", "2.4.2", "2.4.3"};
    return c;
}

bool ContaBalanco(const QString& despesa) { return ContasBalanco().contains(despesa); }

}
