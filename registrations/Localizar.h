#pragma once
// What the lookup dialogs search for, as SQL structure chosen from fixed
// lists plus bound values. The user's text never becomes SQL text: it is a
// parameter, and where it is part of a LIKE pattern its % and _ are escaped
// first, so "10%" finds "10%" and not every text starting with "10".
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace localizar {

// LIKE pattern "anything, the text, anything" (use with ESCAPE '\').
QString PadraoContem(const QString& texto);
// Same, with every blank of the text a wildcard too: "rua sul" finds
// "Rua do Sul" but not "Sul rua".
QString PadraoPalavras(const QString& texto);

// SQL text and its named parameters.
struct Consulta {
    QString sql;
    QVariantMap parametros;
};

// Client lookup: order and search follow the radio buttons
// "Nome", "Código", "CNPJ", "Telefone".
enum class OrdemClientes { Nome, Codigo, CNPJ, Telefone };
// The search of the last Enter in the search box: by which button and the
// text typed; `ativa` false until the first Enter.
struct BuscaClientes {
    bool ativa = false;
    OrdemClientes por = OrdemClientes::Nome;
    QString texto;
};
Consulta ConsultaClientes(OrdemClientes ordem, const BuscaClientes& busca);

// Service lookup: four search boxes that narrow together, an order, and
// an optional product group.
enum class CampoServico { Descricao, Produto, Referencia, Aplicacao };
struct BuscaServicos {
    QString descricao, produto, referencia, aplicacao;   // blank: no condition
    CampoServico ordem = CampoServico::Descricao;
    QString grupo;                                        // blank: every group
    QString superGrupo;                                   // the group's supergroup; blank: every one
};
Consulta ConsultaServicos(const BuscaServicos& busca);

}
