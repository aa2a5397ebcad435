/*
 * Walks the branch databases one after another and runs the caller's query on each, turning a
 * database failure into a result instead of stopping the walk. The list comes from the main
 * database; an entry's connection name is checked, its parameters read and its database opened
 * before the query runs. The results keep the order of the list, one for each branch, whether or
 * not it could be read.
 */
#include "stock/ConexoesFiliais.h"

#include "core/SaldoEstoque.h"
#include "platform/db/Sql.h"

#include <QFileInfo>

namespace filiais {

QList<Filial> Listar(db::Database& principal)
{
    QList<Filial> r;
    db::sql::Statement q =
        db::sql::exec(principal, QStringLiteral("SELECT Filial, Descricao, IP FROM Filiais ORDER BY Filial"));
    while (q->next())
        r.append({q->value(0).toString().trimmed(), q->value(1).toString().trimmed(), q->value(2).toString().trimmed()});
    // A failed fetch ends the loop just as the last row does; this check tells the two apart.
    db::sql::checkFetch(*q);
    return r;
}

QList<Resultado> Percorrer(const QList<Filial>& lista, const db::NamedConnections& conexoes, const Consulta& consultar)
{
    QList<Resultado> r;
    for (const Filial& f : lista) {
        Resultado res;
        res.filial = f;
        db::ConnectionParams p;
        QString erro;
        if (f.conexao.isEmpty() || !conexoes.configured(f.conexao)) {
            // An unknown name would otherwise be the main database: refuse it.
            res.erro = QStringLiteral("A conexão \"%1\" da filial %2 não está configurada.").arg(f.conexao, f.codigo);
        } else if (!conexoes.params(f.conexao, &p, &erro)) {
            res.erro = erro;
        } else if (p.backend == db::Backend::SQLite && !QFileInfo::exists(p.location)) {
            // Opening would create an empty file in its place.
            res.erro = QStringLiteral("O banco de dados da filial %1 não foi encontrado.").arg(f.codigo);
        } else {
            db::Database banco(QStringLiteral("Filial ") + f.conexao);
            banco.configure(p);
            if (!banco.open(&erro)) {
                res.erro = erro;
            } else {
                try {
                    consultar(f, banco);
                    // Set after the query returns: if it throws halfway the branch stays
                    // unavailable, but whatever the callback has already added to the caller's
                    // totals remains there.
                    res.disponivel = true;
                } catch (const db::Error& e) {
                    res.erro = e.mensagem();
                }
                banco.close();
            }
        }
        r.append(res);
    }
    return r;
}

QList<Resultado> Percorrer(db::Database& principal, const db::NamedConnections& conexoes, const Consulta& consultar)
{
    return Percorrer(Listar(principal), conexoes, consultar);
}

double EstoqueProduto(db::Database& filial, const QString& produto)
{
    return estoque::SaldoProduto(filial, produto).quantidade;
}

}
