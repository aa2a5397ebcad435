#pragma once
// The settings row `ECF`: read and checked at start-up (with the tax-number
// step that may force the profile number), and written back one field at a
// time by the settings entries of the main menu.
#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>

namespace ecf {

// The values of the row that the main menu mirrors, as read at start-up and
// kept current by the settings entries.
struct Configuracao {
    int Tipo = 0;                   // counter-sale kind: 1, 4, 5, 6 (7 has no entry)
    int NF = 0;                     // installation profile number
    bool Ideal = false;             // "S"
    QString Etiqueta;               // "1".."9", "A".."G"
    int MDireta = 0;
    int Custo = 0;
    int FormulaCusto = 0, Producao = 0, IPI = 0, VendasEstoque = 0, QtdLinhas = 0;
};

// Reads the row. An empty table, or a Tipo, Etiqueta (other than a letter),
// MDireta or Custo that is not a number, gives one message naming every
// problem in *erro and nullopt. Throws db::Error on a database failure.
std::optional<Configuracao> Ler(db::Database& banco, QString* erro);

// The fields the settings entries write (the only ones Gravar accepts).
enum class Campo { Tipo, NF, Ideal, Etiqueta, MDireta, Custo, FormulaCusto, Producao, IPI, VendasEstoque, QtdLinhas };
QString NomeCampo(Campo c);

// Stores one field of the row at once and updates Atual(). Throws db::Error
// (also when the table has lost its row).
void Gravar(db::Database& banco, Campo campo, const QVariant& valor);

// The values read at start-up and stored since.
Configuracao& Atual();

// The row as stored now, read at each call: what another workstation
// switched through its menu holds here at once (the counter window to
// open, the label format). When the row cannot be read, Atual().
Configuracao Vigente(db::Database& banco);

// Tax numbers of particular installations and the profile number each one
// forces; installation data from the ini file (key PerfilPorCNPJ of section
// Quorel: "99.999.999/9999-99=17; 11.222.333/0001-44=244"), empty by default.
// A malformed value is reported in *erro.
QHash<QString, int> PerfisPorCNPJ(QString* erro);

// Start-up: creates the missing tables, reads and checks the settings row,
// applies the tax-number step and checks the profile switch. Returns an
// empty text, or the one message that stops the start-up.
QString Iniciar(db::Database& banco);

}

namespace core {
// Adds the core's step to the main window's creation step (tables, settings
// row, company tax number, profile switch). Call before the main window is
// created; a call again changes nothing.
void RegistrarInicio();
}
