/*
 * Builds the JSON objects of one operation's query parameters and request body. ParametersJson
 * keeps the list order and passes each parameter through ParameterJson.
 */
#include "OpenApiParts.h"

namespace Dorvik {

TJson ParameterJson(const TDorvikParam& AParam) {
    TJson Result = TJson::object();
    Result["name"] = AParam.Name;
    Result["in"] = "query";
    Result["required"] = AParam.Required();
    Result["description"] = AParam.Description;
    // Each parameter is declared as a query parameter, whatever its type.
    Result["schema"] = {{"type", ParamTypeName(AParam.Type)}};
    return Result;
}

TJson ParametersJson(const QList<TDorvikParam>& AParams) {
    TJson Result = TJson::array();
    for (const TDorvikParam& Param : AParams)
        Result.push_back(ParameterJson(Param));
    return Result;
}

TJson RequestBodyJson(const TDorvikBody& ABody) {
    TJson Schema = TJson::object();
    // A named schema becomes a reference into the components: a name X gives
    // "#/components/schemas/X". Without a name, the body is a plain string.
    if (ABody.Schema)
        Schema["$ref"] = std::string("#/components/schemas/") + ABody.Schema;
    else
        Schema["type"] = "string";
    TJson Result = TJson::object();
    Result["description"] = ABody.Description;
    Result["required"] = ABody.Required;
    Result["content"] = TJson::object();
    // The content map holds exactly one media type, the one that ContentTypeName gives for the
    // body.
    Result["content"][ContentTypeName(ABody.Content)] = {{"schema", Schema}};
    return Result;
}

} // namespace Dorvik
