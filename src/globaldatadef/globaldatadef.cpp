/*
 * Constructor and defaulted destructor of the shared enum holder.
 */
#include "globaldatadef/globaldatadef.h"

GlobalDataDef::GlobalDataDef(QObject *parent)
    : QObject(parent)
{
}

GlobalDataDef::~GlobalDataDef() = default;
