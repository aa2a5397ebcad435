#pragma once
// What the birthday and direct-mail window does when it runs, without its
// widgets: the birthday-year step, the query of each output with the
// window's choices, and the text labels of the continuous-form formats.
#include "core/ImpressaoTexto.h"
#include "platform/db/Database.h"
#include "platform/textprint/PortaImpressora.h"
#include "platform/report/CabecalhoEmpresa.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>


namespace aniversariantes {

enum class Opcao { Aniversariantes, MalaDireta, MDVendas };   // "Opção"
enum class Pessoa { PF, PJ, Todos };                          // "Tipo"

struct Parametros {
    QDate inicial, final;
    Opcao opcao = Opcao::Aniversariantes;
    Pessoa pessoa = Pessoa::Todos;
    QString uf;   // empty: "Todas"
};

// Birthday-year step: every birthday outside `ano` moves to the same month
// and day of `ano` (29 February becomes 28 February in a year without it),
// so that a period of this year selects the birthdays. Clients without a
// birthday are left alone. All rows in one transaction. Returns the number
// of clients changed. Throws db::Error.
int AniversariosNoAno(db::Database& banco, int ano);

// The new birthday of a stored one in `ano`.
QDate AniversarioNoAno(const QDate& armazenado, int ano);

// Output of the labels by the installation's format (ECF.MDireta).
enum class Saida { Nenhuma, MalaDireta, MalaDireta2, MalaDireta3, Texto };
Saida SaidaDoFormato(int mdireta);

// The SQL of a layout's query with the window's choices applied: the
// person filter, the state filter (only `TFRel_MalaDireta3`), the sales of
// the period for "MD - Vendas". Every value stays a parameter; the lines
// added are fixed texts. `perfil69` replaces the query of `TFRel_MalaDireta2`.
QStringList SqlDaSaida(Saida s, const Parametros& p, bool perfil69);
QStringList SqlAniversariantes(const Parametros& p);
QStringList SqlEtiquetasTexto(const Parametros& p);

// The layout a run shows, its query open: the birthday list for
// "Aniversariantes", else the page labels of the format; nullptr for the
// text formats and when no format is chosen. Throws db::Error.
std::unique_ptr<report::Report> MontarRelatorio(db::Database& banco, const Parametros& p, int mdireta, bool perfil69,
                                                const report::DadosEmpresa& empresa);

// One client of the text labels.
struct Etiqueta {
    QString Nome, Endereco, Bairro, Cidade, UF, CEP;
};
// The clients of the text labels, in name order. Throws db::Error.
std::vector<Etiqueta> ClientesEtiquetas(db::Database& banco, const Parametros& p);
// Writes the labels of format 2 (two across), 3 (one across) or 6 (one
// tall label per client).
void EscreverEtiquetas(ImpressaoTexto& saida, int formato, const std::vector<Etiqueta>& clientes);

// Where a run goes besides the database.
struct Destino {
    int mdireta = 0;                 // ECF.MDireta
    bool perfil69 = false;
    QString porta;                   // text printer (ImpressoraDOS)
    textprint::MapaPortas portas;    // its port map
    report::DadosEmpresa empresa;
    std::function<void(report::Report&)> mostrar;   // the window: modal preview
    QDate hoje = QDate::currentDate();               // its year is the birthdays' year
};

// The run of "Executar": the birthday step, then the chosen output. A
// database or printer error reaches the error dialog; returns false then.
bool Executar(db::Database& banco, const Parametros& p, const Destino& destino);

}
