/*
 * Runs the birthday window's work in two steps: it first moves the stored birthdays into the
 * current year, then opens the query of the chosen output and shows a report or prints text
 * labels. The order matters, because the queries compare the stored date, year included, with the
 * period. Queries are lists of lines: filters are inserted before the ORDER BY line, and ligar
 * then binds values by the parameter names found in the finished text. Executar and
 * MontarRelatorio both rely on SaidaDoFormato to tell page layouts from text.
 */
#include "registrations/UPar_RelAniversariantesRegras.h"

#include "registrations/URel_Aniversariantes.h"
#include "registrations/URel_MalaDireta.h"
#include "core/UDataModule1.h"
#include "platform/db/Query.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Mensagens.h"

#include <utility>

namespace aniversariantes {

namespace {

// Filter lines the window adds to a query: fixed texts, values bound.
const QString kFiltroPessoa = QStringLiteral("  AND Cad_clientes.Tipo = :Tipo");
// Bound from p.uf, so this line belongs in a query only when a state was chosen.
const QString kFiltroUF = QStringLiteral("  AND Cad_clientes.UF = :UF");
// Only clients with a sale in the period. An EXISTS keeps one row per
// client also in a query without DISTINCT.
const QString kFiltroVendas = QStringLiteral(
    "  AND EXISTS (SELECT Vendas.Cliente FROM Vendas WHERE Vendas.Cliente = Cad_clientes.Cliente"
    " AND Vendas.Emissao BETWEEN :VendasInicio AND :VendasFinal)");

// ORDER BY must begin a line of its own, because acrescentar looks for it at the start of a line.
// The BETWEEN also leaves out clients without a birthday, since a null matches no range.
const QStringList kSqlEtiquetasTexto = {
    QStringLiteral("SELECT DISTINCT Cad_clientes.Cliente, Cad_clientes.Nome, Cad_clientes.Aniversario, Cad_clientes.Endereco, "
                   "Cad_clientes.Bairro, Cad_clientes.Cidade, Cad_clientes.UF, Cad_clientes.CEP, Cad_clientes.Tipo"),
    QStringLiteral("FROM Cad_clientes"),
    QStringLiteral("WHERE Cad_clientes.Aniversario BETWEEN :Inicial and  :Final"),
    QStringLiteral("  AND Cad_clientes.Bloqueio <> 'T'"),
    QStringLiteral("ORDER BY Cad_clientes.Nome"),
};

// A line of the WHERE part: before the ORDER BY line, or at the end.
void acrescentar(QStringList& sql, const QString& linha)
{
    // With the five lines of kSqlEtiquetasTexto the ORDER BY is at index 4: a first filter takes
    // index 4 and pushes it to 5, a second takes 5. Filters thus keep the order in which they were
    // added.
    for (int i = 0; i < sql.size(); ++i)
        if (sql[i].startsWith(QStringLiteral("ORDER BY"), Qt::CaseInsensitive)) {
            sql.insert(i, linha);
            return;
        }
    sql << linha;
}

void filtroPessoa(QStringList& sql, const Parametros& p)
{
    if (p.pessoa != Pessoa::Todos) acrescentar(sql, kFiltroPessoa);
}

void filtroVendas(QStringList& sql, const Parametros& p)
{
    // Mala direta and MD - Vendas share the base query of an output; this line is what sets them
    // apart.
    if (p.opcao == Opcao::MDVendas) acrescentar(sql, kFiltroVendas);
}

// The whole days of the period, for date and date-time columns alike: the
// start as a date (a date-time of that day is not before it), the end as
// the last moment of its day.
QVariant inicioDoDia(const QDate& d) { return d; }
// With a final day of 31/03, a sale at 15:40 that day is still inside; a bare date would compare
// as midnight and drop it.
QVariant fimDoDia(const QDate& d) { return QDateTime(d, QTime(23, 59, 59, 999)); }

// Sets the parameters the query's text names.
void ligar(db::Query& q, const Parametros& p)
{
    // Goes by the names in the text because the filters present vary with the choices. Case is
    // ignored, and both INICIO and INICIAL stand for the start. A name outside this list is left
    // unset.
    for (const QString& nome : q.ParamNames()) {
        const QString n = nome.toUpper();
        if (n == u"INICIO" || n == u"INICIAL" || n == u"VENDASINICIO") q.ParamByName(nome, inicioDoDia(p.inicial));
        else if (n == u"FINAL" || n == u"VENDASFINAL") q.ParamByName(nome, fimDoDia(p.final));
        else if (n == u"TIPO") q.ParamByName(nome, p.pessoa == Pessoa::PF ? QStringLiteral("F") : QStringLiteral("J"));
        else if (n == u"UF") q.ParamByName(nome, p.uf);
    }
}

void abrir(db::Query& q, const QStringList& sql, const Parametros& p)
{
    // The text is set first, since ligar asks the query for its parameter names, and the values
    // must be bound before Open.
    q.SetSQL(sql.join(u'\n'));
    ligar(q, p);
    q.Open();
}

}

QDate AniversarioNoAno(const QDate& armazenado, int ano)
{
    // 29/02/2024 moved to 2025 gives 28/02/2025, because 29 February would be an invalid QDate
    // there; moved to 2028 it stays on the 29th.
    int dia = armazenado.day();
    if (armazenado.month() == 2 && dia == 29 && !QDate::isLeapYear(ano)) dia = 28;
    return QDate(ano, armazenado.month(), dia);
}

// Running it again for the same year finds no valid birthday outside it and changes nothing, so
// each run of the window can call it first.
int AniversariosNoAno(db::Database& banco, int ano)
{
    // The range limits and the new birthdays pass through the same conversion, as midnight of the
    // day in the form the backend stores. A moved birthday therefore loses its time of day.
    const auto valor = [&banco](const QDate& d) {
        return db::sql::toDb(banco.backend(), db::FieldType::DateTime, QDateTime(d, QTime(0, 0)));
    };
    // The data module's register rules skip their checks while the
    // statements run; the flag is down again however the step ends.
    struct FlagInterna {
        ~FlagInterna() { MarcarAlteracaoInterna(false); }
    } flag;
    int alterados = 0;
    db::inTransaction(banco, [&] {
        // Set again inside the body, so that a body started over would not count rows twice.
        alterados = 0;
        // The rows are gathered first and the SELECT is finished before the table it reads is
        // updated. For 2025 the range outside is before 01/01/2025 or from 01/01/2026 on, so a
        // value of 31/12/2025 at 18:00 counts as inside.
        std::vector<std::pair<QString, QDate>> fora;
        {
            // A client without a birthday matches neither side and stays so.
            db::sql::Statement st = db::sql::exec(
                banco, QStringLiteral("SELECT Cliente, Aniversario FROM Cad_Clientes WHERE Aniversario < ? OR Aniversario >= ?"),
                {valor(QDate(ano, 1, 1)), valor(QDate(ano + 1, 1, 1))});
            while (st->next()) {
                const QDateTime d = db::sql::fromDb(banco.backend(), db::FieldType::DateTime, st->value(1)).toDateTime();
                // A stored value that does not convert to a valid date is passed over and not
                // counted.
                if (d.isValid()) fora.emplace_back(st->value(0).toString(), d.date());
            }
            db::sql::checkFetch(*st);
        }
        for (const auto& [cliente, data] : fora) {
            MarcarAlteracaoInterna(true);
            db::sql::exec(banco, QStringLiteral("UPDATE Cad_Clientes SET Aniversario = ? WHERE Cliente = ?"),
                          {valor(AniversarioNoAno(data, ano)), cliente});
            ++alterados;
        }
    });
    // The clients register reloads with the new birthdays, from its first row.
    if (DataModule1 && DataModule1->TClientes.state() == db::State::Browse) {
        // Done after the transaction, so the reload reads the finished changes. A register that is
        // closed or has a row in edit or insert is left as it is.
        DataModule1->TClientes.Refresh();
        DataModule1->TClientes.First();
    }
    return alterados;
}

Saida SaidaDoFormato(int mdireta)
{
    // Formats 2, 3 and 6 share one value because they use the same query; EscreverEtiquetas gets
    // the number itself and tells them apart.
    switch (mdireta) {
    case 1: return Saida::MalaDireta;
    case 4: return Saida::MalaDireta2;
    case 5: return Saida::MalaDireta3;
    case 2: case 3: case 6: return Saida::Texto;
    default: return Saida::Nenhuma;
    }
}

QStringList SqlAniversariantes(const Parametros& p)
{
    // Works on a copy: adding filters to the static list would carry them into the next run.
    QStringList sql = TFRel_Aniversariantes::SQL;
    filtroPessoa(sql, p);
    return sql;
}

QStringList SqlDaSaida(Saida s, const Parametros& p, bool perfil69)
{
    QStringList sql;
    switch (s) {
    case Saida::MalaDireta: sql = TFRel_MalaDireta::SQL; break;
    // perfil69 matters for this output alone; the other cases ignore it.
    case Saida::MalaDireta2: sql = perfil69 ? TFRel_MalaDireta2::SQLPerfil69 : TFRel_MalaDireta2::SQL; break;
    case Saida::MalaDireta3:
        sql = TFRel_MalaDireta3::SQL;
        // The only output that honours the state chosen.
        if (!p.uf.isEmpty()) acrescentar(sql, kFiltroUF);
        break;
    case Saida::Texto: sql = kSqlEtiquetasTexto; break;
    case Saida::Nenhuma: return {};
    }
    // Added last, so the person and sales filters apply to whichever base query was taken.
    filtroPessoa(sql, p);
    filtroVendas(sql, p);
    return sql;
}

QStringList SqlEtiquetasTexto(const Parametros& p) { return SqlDaSaida(Saida::Texto, p, false); }

std::unique_ptr<report::Report> MontarRelatorio(db::Database& banco, const Parametros& p, int mdireta, bool perfil69,
                                                const report::DadosEmpresa& empresa)
{
    // The list ignores mdireta, so it is available also when no label format is set.
    if (p.opcao == Opcao::Aniversariantes) {
        auto r = std::make_unique<TFRel_Aniversariantes>(banco, empresa);
        abrir(r->QAniversariantes, SqlAniversariantes(p), p);
        return r;
    }
    const Saida s = SaidaDoFormato(mdireta);
    std::unique_ptr<TFRel_MalaDiretaBase> r;
    switch (s) {
    case Saida::MalaDireta: r = std::make_unique<TFRel_MalaDireta>(banco); break;
    case Saida::MalaDireta2: r = std::make_unique<TFRel_MalaDireta2>(banco); break;
    case Saida::MalaDireta3: r = std::make_unique<TFRel_MalaDireta3>(banco); break;
    case Saida::Texto: case Saida::Nenhuma: return nullptr;
    }
    // Uses the same s that chose the layout object, so the query opened belongs to the layout that
    // will print it.
    abrir(r->QClientes, SqlDaSaida(s, p, perfil69), p);
    return r;
}

std::vector<Etiqueta> ClientesEtiquetas(db::Database& banco, const Parametros& p)
{
    db::Query q(banco);
    abrir(q, SqlEtiquetasTexto(p), p);
    std::vector<Etiqueta> r;
    // The fields are copied into plain strings, so the labels can be written after the query is
    // gone.
    for (; !q.Eof(); q.Next()) {
        const auto s = [&q](const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); };
        r.push_back({s("Nome"), s("Endereco"), s("Bairro"), s("Cidade"), s("UF"), s("CEP")});
    }
    return r;
}

void EscreverEtiquetas(ImpressaoTexto& saida, int formato, const std::vector<Etiqueta>& clientes)
{
    // A label is 63 characters wide: 32 + 31 for district and city, 4 + 59 for state and postal
    // code. The sums must stay equal, or the second label of format 2 would not line up between
    // lines.
    const auto pad = [](int largura, const QString& t) { return CompletarEspacos(largura, 0, t); };
    // One label across: the lines of formats 3 and 6.
    const auto uma = [&](const Etiqueta& e) {
        saida.Linha(pad(63, e.Nome));
        saida.LinhaEmBranco();
        saida.Linha(pad(63, e.Endereco));
        saida.Linha(pad(32, e.Bairro) + pad(31, e.Cidade));
        saida.Linha(pad(4, e.UF) + pad(59, e.CEP));
    };
    const auto brancos = [&](int n) {
        for (int i = 0; i < n; ++i) saida.LinhaEmBranco();
    };

    // One label takes 12 lines: 3 blank, 5 from uma, 4 blank. This format returns before condensed
    // print is switched on and has no blank lines at the top of the run.
    if (formato == 6) {
        for (const Etiqueta& e : clientes) {
            brancos(3);
            uma(e);
            brancos(4);
        }
        return;
    }
    if (formato != 2 && formato != 3) return;

    saida.CondensadoLiga();
    saida.FimLinha();
    // Written once per run, before the first label. After it a label takes 6 lines in both
    // formats, the closing blank one included, which keeps the spacing even.
    brancos(4);
    if (formato == 3) {
        for (const Etiqueta& e : clientes) {
            uma(e);
            brancos(1);
        }
    } else {
        size_t i = 0;
        // With five clients the pairs are 0-1 and 2-3, and i ends at 4 for the single one. Writing
        // i + 1 < size() rather than i < size() - 1 matters for an empty list, where the unsigned
        // subtraction would wrap around.
        for (; i + 1 < clientes.size(); i += 2) {
            const Etiqueta& a = clientes[i];
            const Etiqueta& b = clientes[i + 1];
            saida.Linha(pad(63, a.Nome) + b.Nome);
            saida.LinhaEmBranco();
            saida.Linha(pad(63, a.Endereco) + b.Endereco);
            saida.Linha(pad(32, a.Bairro) + pad(31, a.Cidade) + pad(32, b.Bairro) + b.Cidade);
            saida.Linha(pad(4, a.UF) + pad(59, a.CEP) + pad(4, b.UF) + b.CEP);
            saida.LinhaEmBranco();
        }
        if (i < clientes.size()) {
            // The last of an odd number, alone.
            const Etiqueta& e = clientes[i];
            saida.Linha(pad(63, e.Nome));
            saida.LinhaEmBranco();
            saida.Linha(e.Endereco);
            saida.Linha(pad(32, e.Bairro) + e.Cidade);
            saida.Linha(pad(4, e.UF) + e.CEP);
            saida.LinhaEmBranco();
        }
    }
    // Switched off again so that the printer is not left in condensed print after the labels.
    saida.CondensadoDesliga();
    saida.FimLinha();
}

bool Executar(db::Database& banco, const Parametros& p, const Destino& destino)
{
    return ui::ExecutarAcao([&] {
        // The year comes from destino.hoje and not from the period, so a period lying wholly in
        // another year finds no birthday afterwards. The step runs for every option.
        AniversariosNoAno(banco, destino.hoje.year());
        if (p.opcao != Opcao::Aniversariantes && SaidaDoFormato(destino.mdireta) == Saida::Texto) {
            // The clients are read in full before the printer is used, so a query that fails
            // leaves no half-printed labels.
            const std::vector<Etiqueta> clientes = ClientesEtiquetas(banco, p);
            return ImprimirTexto(destino.porta, &destino.portas, TabelaAcentos::Pares16,
                                 [&](ImpressaoTexto& saida) { EscreverEtiquetas(saida, destino.mdireta, clientes); });
        }
        if (std::unique_ptr<report::Report> r = MontarRelatorio(banco, p, destino.mdireta, destino.perfil69, destino.empresa))
            if (destino.mostrar) destino.mostrar(*r);
        // Also reached when there was no layout to show; false is the value ExecutarAcao is given
        // for a failed run.
        return true;
    }, false);
}

}
