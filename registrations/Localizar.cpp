/*
 * Builds the SQL text and named parameters for searching clients and services, without running
 * them. Each function starts from a fixed SELECT, adds a condition for each active search and
 * closes with the ORDER BY. Typed text travels as a parameter, through the pattern helpers where a
 * partial match is wanted.
 */
#include "registrations/Localizar.h"

#include "platform/db/Sql.h"

namespace localizar {

QString PadraoContem(const QString& texto)
{
    return QLatin1Char('%') + db::sql::escapeLike(texto) + QLatin1Char('%');
}

// Spaces become wildcards, so words must appear in the typed order: "oleo motor" gives
// "%oleo%motor%" and finds "oleo para motor" but not "motor oleo". Escaping comes first; done
// afterwards, it would turn the new wildcards into plain characters.
QString PadraoPalavras(const QString& texto)
{
    QString p = db::sql::escapeLike(texto);
    p.replace(QLatin1Char(' '), QLatin1Char('%'));
    return QLatin1Char('%') + p + QLatin1Char('%');
}

Consulta ConsultaClientes(OrdemClientes ordem, const BuscaClientes& busca)
{
    Consulta c;
    // Each piece ends in a line break, because the conditions and the ORDER BY are appended
    // directly.
    c.sql = QStringLiteral("SELECT Cliente, Nome, Endereco, Bairro, CGC, Fone, Tipo\n"
                           "FROM Cad_Clientes\n"
                           "WHERE Cliente <> '0000' AND CCorrente <> 'T' AND Bloqueio = 'F'\n");
    if (busca.ativa) {
        // Name and phone match any part of the value; code and CGC must match in full, so their
        // text is bound without wildcards.
        switch (busca.por) {
        case OrdemClientes::Nome:
            c.sql += QStringLiteral("  AND ") + db::sql::likeNoCase(QStringLiteral("Nome"), QStringLiteral(":Busca"))
                     + u'\n';
            c.parametros[QStringLiteral("Busca")] = db::sql::likePatternNoCase(PadraoContem(busca.texto));
            break;
        case OrdemClientes::Codigo:
            c.sql += QStringLiteral("  AND Cliente = :Busca\n");
            c.parametros[QStringLiteral("Busca")] = busca.texto;
            break;
        case OrdemClientes::Telefone:
            c.sql += QStringLiteral("  AND Fone LIKE :Busca ESCAPE '\\'\n");
            c.parametros[QStringLiteral("Busca")] = PadraoContem(busca.texto);
            break;
        case OrdemClientes::CNPJ:
            c.sql += QStringLiteral("  AND CGC = :Busca\n");
            c.parametros[QStringLiteral("Busca")] = busca.texto;
            break;
        }
    }
    // Indexed by the enum's value, so the entries must keep the order of OrdemClientes.
    static const char* const ordens[] = {"ORDER BY Nome", "ORDER BY Cliente", "ORDER BY CGC", "ORDER BY Fone"};
    c.sql += QLatin1String(ordens[int(ordem)]);
    return c;
}

Consulta ConsultaServicos(const BuscaServicos& busca)
{
    Consulta c;
    c.sql = QStringLiteral("SELECT Cad_Grupos.Grupo, Cad_Produtos.Produto, Cad_Produtos.Descricao, "
                           "Cad_Produtos.Aplicacao, Cad_Produtos.Preco_Tabela, Cad_Produtos.Grosso, "
                           "Cad_Produtos.Garantia, Cad_Grupos.SuperGrupo\n"
                           "FROM Cad_Produtos\n"
                           "LEFT JOIN Cad_Grupos ON Cad_Produtos.Grupo = Cad_Grupos.Grupo\n"
                           "WHERE Cad_Produtos.Servico = 'T'\n");
    // texto is a reference into busca, which outlives this table. Blank fields are skipped and the
    // filled ones must all match.
    const struct { const QString& texto; const char* coluna; const char* parametro; } buscas[] = {
        {busca.descricao, "Descricao", "Descricao"},
        {busca.produto, "Produto", "Produto"},
        {busca.referencia, "Referencia", "Referencia"},
        {busca.aplicacao, "Aplicacao", "Aplicacao"},
    };
    for (const auto& b : buscas) {
        if (b.texto.isEmpty()) continue;
        c.sql += QStringLiteral("  AND ")
                 + db::sql::likeNoCase(QStringLiteral("Cad_Produtos.") + QLatin1String(b.coluna),
                                       u':' + QLatin1String(b.parametro))
                 + u'\n';
        c.parametros[QLatin1String(b.parametro)] = db::sql::likePatternNoCase(PadraoPalavras(b.texto));
    }
    if (!busca.grupo.isEmpty()) {
        c.sql += QStringLiteral("  AND Cad_Produtos.Grupo = :Grupo\n");
        c.parametros[QStringLiteral("Grupo")] = busca.grupo;
    }
    if (!busca.superGrupo.isEmpty()) {
        // Products without a group record have a null SuperGrupo, so this filter drops them
        // despite the LEFT JOIN.
        c.sql += QStringLiteral("  AND Cad_Grupos.SuperGrupo = :SuperGrupo\n");
        c.parametros[QStringLiteral("SuperGrupo")] = busca.superGrupo;
    }
    static const char* const ordens[] = {"Descricao", "Produto", "Referencia", "Aplicacao"};
    c.sql += QStringLiteral("ORDER BY Cad_Produtos.") + QLatin1String(ordens[int(busca.ordem)]);
    return c;
}

}
