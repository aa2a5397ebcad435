/*
 * Turns the key of a stored freight document into a filled DocumentoFiscal. The Vendas row is read
 * first; the codes in it are then looked up in the registers, and the values found are written
 * back into the same row as text. The table reads made here go through lerLinhasFiscais, which
 * builds the SELECT from the declared schema and hands money over as Currency, so that the
 * Registro accessors can tell an amount from other values. The order of the steps matters: the
 * party step needs the codes of the Vendas row, and the ICMS row is found by the state that the
 * party step sets. A missing document or company ends in ErroFiscal, while a code without a
 * register row leaves empty texts.
 */
#include "fiscal/DocumentoFiscal.h"

#include "fiscal/ErroFiscal.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "sales/CalculoFrete.h"
#include "sales/FreightPosting.h"

#include <QStringList>
#include <stdexcept>

namespace fiscal {

// A misspelt column name fails here at once. Texto, Moeda, Real and Data all read through this
// method, so they throw in the same way; ask Tem first when a name may be absent.
QVariant Registro::Valor(const QString& nome) const
{
    const auto it = m_valores.constFind(nome);
    if (it == m_valores.constEnd()) throw std::logic_error("campo desconhecido no documento fiscal: " + nome.toStdString());
    return *it;
}

// A Currency is recognised by its type and printed with two decimals, so 12.5 held as Currency
// reads "12.50". The same amount held as a double takes QVariant's own text, "12.5", which is why
// money must reach the row as Currency.
QString Registro::Texto(const QString& nome) const
{
    const QVariant v = Valor(nome);
    if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>().toPlainString(2);
    return v.toString();
}

// With equal sizes, finding each key of this row in the other one proves that the column sets
// match. Values are compared as text, so an amount of 1.00 equals the string "1.00", but a null
// and an empty string, which share the same text, are told apart by the isNull test.
bool Registro::operator==(const Registro& outro) const
{
    if (m_valores.size() != outro.m_valores.size()) return false;
    for (auto i = m_valores.cbegin(); i != m_valores.cend(); ++i)
        if (!outro.Tem(i.key()) || Texto(i.key()) != outro.Texto(i.key())
            || i.value().isNull() != outro.Valor(i.key()).isNull())
            return false;
    return true;
}

// A value that is not a Currency passes through double: null and text that is not a number give
// zero, not an error.
Currency Registro::Moeda(const QString& nome) const
{
    const QVariant v = Valor(nome);
    if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>();
    return Currency::fromDouble(v.toDouble());
}

// Same rule as Moeda for null and unreadable text: the result is 0.
double Registro::Real(const QString& nome) const
{
    const QVariant v = Valor(nome);
    if (v.userType() == qMetaTypeId<Currency>()) return v.value<Currency>().toDouble();
    return v.toDouble();
}

// Date-and-time columns lose their time of day. A null or unreadable value gives an invalid QDate,
// which the caller has to test for.
QDate Registro::Data(const QString& nome) const
{
    const QVariant v = Valor(nome);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return v.toDate();
}

namespace {

// An undeclared table is a programming error, hence logic_error and not the ErroFiscal that
// reports missing data.
const db::TableDef& tabelaFiscal(const QString& nome)
{
    const db::TableDef* t = db::Schema::find(nome);
    if (!t) throw std::logic_error("tabela não declarada: " + nome.toStdString());
    return *t;
}

// Money arrives from fromDb as a raw scaled integer. Wrapping it in Currency here is what lets
// Texto print two decimals and Moeda return the amount without a detour through double. A money
// value is therefore not null after this step, even when the column was.
QVariant valorDaColuna(db::Database& banco, const db::ColumnDef& c, const QVariant& lido)
{
    const QVariant v = db::sql::fromDb(banco.backend(), c.type, lido);
    if (c.type == db::FieldType::Money) return QVariant::fromValue(Currency::fromRaw(v.toLongLong()));
    return v;
}

// The rows of a declared table that a fixed condition selects, every
// declared column read; `ordem` is a fixed ORDER BY.
QList<Registro> lerLinhasFiscais(db::Database& banco, const QString& tabela, const QString& condicao,
                                 const QVariantList& valores, const QString& ordem, bool soPrimeira = false)
{
    // The column list comes from the schema in its declared order, and the loop below reads by
    // position in that same order, so value i belongs to column i. The condition and the order are
    // pasted into the statement as text: pass fixed strings there and put anything variable in
    // `valores`, which is bound.
    const db::TableDef& t = tabelaFiscal(tabela);
    QStringList colunas;
    for (const db::ColumnDef& c : t.columns()) colunas << c.name;
    const QString texto = QStringLiteral("SELECT %1 FROM %2 WHERE %3%4")
                              .arg(colunas.join(QStringLiteral(", ")), t.name(), condicao,
                                   ordem.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + ordem);
    db::sql::Statement st = db::sql::exec(banco, texto, valores);
    QList<Registro> r;
    while (st->next()) {
        Registro linha;
        for (int i = 0; i < t.columns().size(); ++i)
            linha.Definir(t.columns()[i].name, valorDaColuna(banco, t.columns()[i], st->value(i)));
        r << linha;
        if (soPrimeira) break;
    }
    if (!soPrimeira) db::sql::checkFetch(*st);
    return r;
}

std::optional<Registro> lerLinhaFiscal(db::Database& banco, const QString& tabela, const QString& coluna,
                                       const QVariant& chave)
{
    // An unfilled code means there is no related row, so no query is run for it. A numeric 0 has
    // the text "0" and is still looked up.
    if (chave.isNull() || chave.toString().isEmpty()) return std::nullopt;
    const QList<Registro> r = lerLinhasFiscais(banco, tabela, coluna + QStringLiteral(" = ?"), {chave}, {}, true);
    if (r.isEmpty()) return std::nullopt;
    return r.first();
}

// Copies register values under the window's names: each pair is (the name
// in the document, the register's column); an absent row gives empty texts.
void copiarCampos(Registro& destino, const std::optional<Registro>& origem,
                  std::initializer_list<std::pair<const char*, const char*>> pares)
{
    // The copies are stored as text, whatever type the register column had. An absent row still
    // defines the names, so that a later Valor on them does not throw.
    for (const auto& [nome, coluna] : pares)
        destino.Definir(QLatin1String(nome), origem ? QVariant(origem->Texto(QLatin1String(coluna))) : QVariant(QString()));
}

// Needs the complete Vendas row, because reading a missing code column throws. Definir replaces a
// value of the same name, so a register value wins over a Vendas column that is called the same.
void partes(db::Database& banco, Registro& v)
{
    // The recipient: the window shows its register values under the bare names.
    const auto cliente = lerLinhaFiscal(banco, QStringLiteral("Cad_Clientes"), QStringLiteral("Cliente"),
                                        v.Valor(QStringLiteral("Cliente")));
    // The recipient's state goes under "Estado", not "UF"; LerDocumentoFiscal uses that name to
    // find the ICMS row.
    copiarCampos(v, cliente,
                 {{"Nome", "Nome"}, {"Fantasia", "Fantasia"}, {"CGC", "CGC"}, {"Inscricao", "Inscricao"},
                  {"Endereco", "Endereco"}, {"Bairro", "Bairro"}, {"Cidade", "Cidade"}, {"CEP", "CEP"},
                  {"Fone", "Fone"}, {"IBGECidade", "IBGECidade"}, {"Estado", "UF"}});
    // The role name serves twice: as the Vendas column that holds the customer's code and as the
    // suffix of the result names. "Remetente" thus reads one customer and yields NomeRemetente,
    // CGCRemetente, UFRemetente and so on.
    for (const char* papel : {"Remetente", "Cosignatario", "Redespacho"}) {
        const QString sufixo = QLatin1String(papel);
        const auto c = lerLinhaFiscal(banco, QStringLiteral("Cad_Clientes"), QStringLiteral("Cliente"), v.Valor(sufixo));
        for (const char* col : {"Nome", "Fantasia", "CGC", "Inscricao", "Endereco", "Bairro", "Cidade", "CEP", "Fone",
                                "IBGECidade", "UF"})
            v.Definir(QLatin1String(col) + sufixo, c ? c->Texto(QLatin1String(col)) : QString());
        // The register keeps one name: the company name the window shows as "Razão".
        v.Definir(QStringLiteral("Razao") + sufixo, c ? c->Texto(QStringLiteral("Nome")) : QString());
    }
    // A second spelling of the same value. It has to follow the loop, which defines
    // InscricaoCosignatario.
    v.Definir(QStringLiteral("InscricaoConsignatario"), v.Texto(QStringLiteral("InscricaoCosignatario")));

    const auto vendedor = lerLinhaFiscal(banco, QStringLiteral("Cad_Vendedor"), QStringLiteral("Vendedor"),
                                         v.Valor(QStringLiteral("Vendedor")));
    copiarCampos(v, vendedor,
                 {{"NomeVendedor", "Nome"}, {"EnderecoVendedor", "Endereco"}, {"BairroVendedor", "Bairro"},
                  {"CidadeVendedor", "Cidade"}, {"UFVendedor", "UF"}, {"CEPVendedor", "CEP"}, {"CGCVendedor", "CPF"},
                  {"RGVendedor", "RG"}, {"FoneVendedor", "Fone"}});
    // The second person comes from the same register as the seller, through the code in Vendedor2.
    const auto motorista = lerLinhaFiscal(banco, QStringLiteral("Cad_Vendedor"), QStringLiteral("Vendedor"),
                                          v.Valor(QStringLiteral("Vendedor2")));
    copiarCampos(v, motorista,
                 {{"NomeVendedor2", "Nome"}, {"CGCVendedor2", "CPF"}, {"UFVendedor2", "UF"}, {"RNTCR", "RNTCR"}});

    // PlacaCavalo holds the key of a Placas row. The plate found there goes under
    // PlacaCavaloCadastro, which leaves the key itself in place.
    const auto cavalo = lerLinhaFiscal(banco, QStringLiteral("Placas"), QStringLiteral("Chave"),
                                       v.Valor(QStringLiteral("PlacaCavalo")));
    copiarCampos(v, cavalo,
                 {{"PlacaCavaloCadastro", "Placa"}, {"MarcaCavalo", "Marca"}, {"AnoCavalo", "Ano"},
                  {"ChassisCavalo", "Chassis"}, {"CidadeCavaloCadastro", "Cidade"}, {"UFCavaloCadastro", "UF"},
                  {"PlacaProprietario", "Proprietario"}, {"PlacaCPF", "CPF"}});
    const auto carreta = lerLinhaFiscal(banco, QStringLiteral("Placas"), QStringLiteral("Chave"),
                                        v.Valor(QStringLiteral("PlacaCarreta")));
    copiarCampos(v, carreta,
                 {{"PlacaCarretaCadastro", "Placa"}, {"CidadeCarretaCadastro", "Cidade"}, {"UFCarretaCadastro", "UF"}});

    // Coleta holds an IBGE municipality code, from which the city and state names are taken.
    const auto coleta = lerLinhaFiscal(banco, QStringLiteral("MunicipiosIBGE"), QStringLiteral("IBGECidade"),
                                       v.Valor(QStringLiteral("Coleta")));
    copiarCampos(v, coleta, {{"CidadeColeta", "Cidade"}, {"UFColeta", "UF"}});
    const auto carga = lerLinhaFiscal(banco, QStringLiteral("Cad_Produtos"), QStringLiteral("Produto"),
                                      v.Valor(QStringLiteral("NaturezaCarga")));
    copiarCampos(v, carga, {{"DescricaoNaturezaCarga", "Descricao"}});
    const auto forma = lerLinhaFiscal(banco, QStringLiteral("Cad_Faturadores"), QStringLiteral("Faturador"),
                                      v.Valor(QStringLiteral("TpRecebimento")));
    copiarCampos(v, forma, {{"Tipo", "Descricao"}});
}

}

// Reads the whole selection; the stop after the first row is kept for the callers in this unit.
QList<Registro> LerLinhasFiscais(db::Database& banco, const QString& tabela, const QString& condicao,
                                 const QVariantList& valores, const QString& ordem)
{
    return lerLinhasFiscais(banco, tabela, condicao, valores, ordem);
}

DocumentoFiscal LerDocumentoFiscal(db::Database& banco, const QString& chave)
{
    DocumentoFiscal d;
    const auto vendas = lerLinhaFiscal(banco, QStringLiteral("Vendas"), QStringLiteral("Chave"), chave);
    if (!vendas) throw ErroFiscal(QStringLiteral("Conhecimento %1 não encontrado.").arg(chave));
    d.vendas = *vendas;

    // With several company rows, the one with the lowest Empresa is taken.
    const QList<Registro> empresa =
        lerLinhasFiscais(banco, QStringLiteral("Cad_Empresa"), QStringLiteral("1 = 1"), {}, QStringLiteral("Empresa"), true);
    if (empresa.isEmpty()) throw ErroFiscal(QStringLiteral("Cadastre a empresa antes de emitir documentos fiscais."));
    d.empresa = empresa.first();
    // A company saved while its window kept only the city's code: the name
    // comes from the municipality table, as the window shows it.
    if (d.empresa.Texto(QStringLiteral("Cidade")).trimmed().isEmpty()) {
        const auto municipio = lerLinhaFiscal(banco, QStringLiteral("MunicipiosIBGE"), QStringLiteral("IBGECidade"),
                                              d.empresa.Texto(QStringLiteral("IBGECidade")).trimmed());
        if (municipio) d.empresa.Definir(QStringLiteral("Cidade"), municipio->Texto(QStringLiteral("Cidade")));
    }

    // Only the first row in Chave2 order counts. Without one, `estoque` stays empty and the
    // document is still returned.
    const QList<Registro> estoque =
        lerLinhasFiscais(banco, QStringLiteral("Estoque"), QStringLiteral("Chave1 = ? AND Tipo = ?"),
                         {chave, sales::TipoServicoFrete}, QStringLiteral("Chave2"), true);
    if (!estoque.isEmpty()) d.estoque = estoque.first();
    d.nfe = lerLinhasFiscais(banco, QStringLiteral("NFVenda"), QStringLiteral("Chave = ?"), {chave},
                             QStringLiteral("Chave2"));

    const auto cfop = lerLinhaFiscal(banco, QStringLiteral("CFOP"), QStringLiteral("Chave"), d.vendas.Valor(QStringLiteral("CFOP")));
    // Without a fiscal operation, its columns are defined as empty texts. The two reads below, and
    // a writer asking for a declared column, would otherwise throw.
    if (cfop) d.cfop = *cfop;
    else
        for (const db::ColumnDef& c : tabelaFiscal(QStringLiteral("CFOP")).columns()) d.cfop.Definir(c.name, QString());
    d.vendas.Definir(QStringLiteral("CFOP2"), d.cfop.Texto(QStringLiteral("CFOP")));
    d.vendas.Definir(QStringLiteral("Natureza"), d.cfop.Texto(QStringLiteral("Natureza")));

    partes(banco, d.vendas);
    // Must come after partes, which sets "Estado". The state is trimmed and upper-cased to match
    // the register, so " pe" finds "PE"; an empty state leaves icmsFim without a value.
    d.icmsFim = lerLinhaFiscal(banco, QStringLiteral("Cad_ICMS"), QStringLiteral("UF"),
                               d.vendas.Texto(QStringLiteral("Estado")).trimmed().toUpper());

    // The freight values as the window calculates them.
    const sales::ResultadoFrete frete =
        sales::CalcularFrete(sales::EntradaDe(sales::LerConhecimento(banco, chave), sales::LerLinhaServico(banco, chave)));
    // These go in as Currency, so Texto gives them two decimals. The calculation works from its
    // own reads of the document, not from the values added to d.vendas above.
    d.vendas.Definir(QStringLiteral("TotalFrete"), QVariant::fromValue(frete.totalFrete));
    d.vendas.Definir(QStringLiteral("AdValoremValor"), QVariant::fromValue(frete.adValoremValor));
    d.vendas.Definir(QStringLiteral("Base"), QVariant::fromValue(frete.base));
    d.vendas.Definir(QStringLiteral("ICMSValor"), QVariant::fromValue(frete.icmsValor));
    return d;
}

}
