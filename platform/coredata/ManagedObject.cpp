/*
 * Holds the attribute values and relationship IDs of one entity instance, checks what goes into
 * them and hands relationship edits to the context. The typed getters and setters go through
 * value() and setValue(), which resolve the key to an index; setValue() also converts the value to
 * the attribute's stored form. Relationships are kept as object IDs that the context turns into
 * objects, so without a context no related object can be reached and edits throw. State is
 * accessed under the object's recursive lock, which stays held during calls into the context.
 */
#include "platform/coredata/ManagedObject.h"

#include <cmath>

#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/ManagedObjectContext.h"

namespace cd {
namespace {

// These names appear in the error text that coerce() throws.
const char* typeName(AttributeType type) {
  switch (type) {
    case AttributeType::Integer16:
      return "Integer 16";
    case AttributeType::Integer32:
      return "Integer 32";
    case AttributeType::Integer64:
      return "Integer 64";
    case AttributeType::Float:
      return "Float";
    case AttributeType::Double:
      return "Double";
    case AttributeType::Boolean:
      return "Boolean";
    case AttributeType::String:
      return "String";
    case AttributeType::Date:
      return "Date";
    case AttributeType::Binary:
      return "Binary Data";
    case AttributeType::UUID:
      return "UUID";
    case AttributeType::URI:
      return "URI";
    case AttributeType::Transformable:
      return "Transformable";
  }
  return "?";
}

// Numbers and booleans start at zero or false even when the attribute is optional; the other types
// start as nil.
Value zeroOf(AttributeType type) {
  switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
      return Value(int64_t(0));
    case AttributeType::Float:
    case AttributeType::Double:
      return Value(0.0);
    case AttributeType::Boolean:
      return Value(false);
    default:
      return Value();
  }
}

// The value in the attribute's stored form: Float keeps 32-bit precision, integers stay integers.
Value coerce(const EntityDescription& e, const AttributeDescription& a, Value v) {
  // Nil is accepted for each type, even where the attribute is not optional; that flag is not
  // looked at here.
  if (isNil(v)) return v;
  // Declared to return a Value so that it can stand in the conditional expressions below, though
  // it throws instead of returning.
  auto wrong = [&]() -> Value {
    throw CoreDataError(e.name() + "." + a.name + ": not a value of type " + typeName(a.type));
  };
  switch (a.type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
      // A boolean becomes 0 or 1, but a double is refused rather than cut. The width is not
      // checked here: 70000 passes for an Integer 16.
      if (auto b = std::get_if<bool>(&v)) return Value(int64_t(*b));
      return std::holds_alternative<int64_t>(v) ? v : wrong();
    case AttributeType::Float:
      // The round trip through float drops the extra precision at once, so 0.1 is held as about
      // 0.100000001. What is read back and compared is then already the 32-bit value.
      if (auto i = std::get_if<int64_t>(&v)) return Value(double(float(*i)));
      if (auto d = std::get_if<double>(&v)) return Value(double(float(*d)));
      return wrong();
    case AttributeType::Double:
      if (auto i = std::get_if<int64_t>(&v)) return Value(double(*i));
      return std::holds_alternative<double>(v) ? v : wrong();
    case AttributeType::Boolean:
      if (auto i = std::get_if<int64_t>(&v)) return Value(*i != 0);
      return std::holds_alternative<bool>(v) ? v : wrong();
    case AttributeType::String:
    case AttributeType::URI:
      return std::holds_alternative<std::string>(v) ? v : wrong();
    case AttributeType::Date:
      return std::holds_alternative<fnd::Date>(v) ? v : wrong();
    case AttributeType::Binary:
    case AttributeType::Transformable:
      return std::holds_alternative<Bytes>(v) ? v : wrong();
    case AttributeType::UUID:
      return std::holds_alternative<fnd::UUID>(v) ? v : wrong();
  }
  return wrong();
}

}  // namespace

// The entity is kept by address and must outlive the object. The lock is recursive so that code
// called while it is held can use this object again on the same thread.
ManagedObject::ManagedObject(const EntityDescription& entity)
    : entity_(&entity),
      lock_(std::make_shared<std::recursive_mutex>()),
      id_(ManagedObjectID::makeTemporary(entity)) {
  state_.attributes.reserve(entity.attributes().size());
  for (const auto& a : entity.attributes()) {
    // Values are added in the entity's order, so an attribute index is valid in both lists. A
    // default of the wrong type throws here.
    Value v = isNil(a.defaultValue) ? zeroOf(a.type) : coerce(entity, a, a.defaultValue);
    state_.attributes.push_back(std::move(v));
  }
  state_.relations.resize(entity.relationships().size());
  // A new object has no related rows to fetch, so its relationships start empty and count as
  // loaded.
  state_.loaded.assign(entity.relationships().size(), true);
}

ManagedObjectID ManagedObject::objectID() const {
  std::lock_guard lock(*lock_);
  return id_;
}

// The context is held weakly; the result is null when the object has none or the context is gone.
std::shared_ptr<ManagedObjectContext> ManagedObject::managedObjectContext() const {
  std::lock_guard lock(*lock_);
  return context_.lock();
}

bool ManagedObject::isInserted() const {
  std::lock_guard lock(*lock_);
  return inserted_ && !deleted_;
}

// The three states exclude each other: deleted outranks inserted, and inserted outranks updated. A
// new object that is then edited still reports as inserted.
bool ManagedObject::isUpdated() const {
  std::lock_guard lock(*lock_);
  return updated_ && !inserted_ && !deleted_;
}

bool ManagedObject::isDeleted() const {
  std::lock_guard lock(*lock_);
  return deleted_;
}

int ManagedObject::attributeIndexOrThrow(std::string_view key) const {
  int i = entity_->attributeIndex(key);
  if (i < 0)
    throw CoreDataError("entity " + entity_->name() + " has no attribute '" + std::string(key) +
                        "'");
  return i;
}

// A relationship of the other kind is treated like a missing one, so asking for a to-one
// relationship through objects() throws.
int ManagedObject::relationshipIndexOrThrow(std::string_view key, bool toMany) const {
  int i = entity_->relationshipIndex(key);
  if (i < 0 || entity_->relationship(i).toMany != toMany)
    throw CoreDataError("entity " + entity_->name() + " has no " + (toMany ? "to-many" : "to-one") +
                        " relationship '" + std::string(key) + "'");
  return i;
}

// Reads context_ without locking; the caller must hold the lock.
std::shared_ptr<ManagedObjectContext> ManagedObject::contextOrThrow() const {
  auto ctx = context_.lock();
  if (!ctx)
    throw CoreDataError(entity_->name() + " object is in no context; it has no relationships");
  return ctx;
}

Value ManagedObject::value(std::string_view key) const {
  std::lock_guard lock(*lock_);
  return state_.attributes[attributeIndexOrThrow(key)];
}

// The comparison comes after coercion, so both sides are in stored form: setting the integer 3 on
// a Double that holds 3.0 is no change and does not reach the context. A value of the wrong type
// throws before anything is touched.
void ManagedObject::setValue(std::string_view key, Value value) {
  std::lock_guard lock(*lock_);
  int i = attributeIndexOrThrow(key);
  Value v = coerce(*entity_, entity_->attribute(i), std::move(value));
  Value& current = state_.attributes[i];
  if (current.index() == v.index() && valuesEqual(current, v)) return;
  // Called before the store, while the object still has its old value. An object without a context
  // is simply changed.
  if (auto ctx = context_.lock()) ctx->willChange(*this);
  // Looked up again, so that the store does not depend on `current` staying valid across the call
  // to willChange().
  state_.attributes[i] = std::move(v);
}

float ManagedObject::floatValue(std::string_view key) const { return float(doubleValue(key)); }

// Nil and non-numeric values give 0, so use value() where nil must be told from zero. An unknown
// key still throws.
double ManagedObject::doubleValue(std::string_view key) const {
  Value v = value(key);
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto i = std::get_if<int64_t>(&v)) return double(*i);
  if (auto b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return 0;
}

int64_t ManagedObject::integerValue(std::string_view key) const {
  Value v = value(key);
  if (auto i = std::get_if<int64_t>(&v)) return *i;
  if (auto b = std::get_if<bool>(&v)) return *b;
  // Fractions are cut toward zero, 2.9 to 2 and -2.9 to -2. NaN and infinities give 0, because
  // converting them to an integer is undefined.
  if (auto d = std::get_if<double>(&v)) return std::isfinite(*d) ? int64_t(*d) : 0;
  return 0;
}

// Goes through integerValue(), so nil is false, and so is 0.5, which is cut to 0.
bool ManagedObject::boolValue(std::string_view key) const { return integerValue(key) != 0; }

// Gives nullopt for nil and also for an attribute of another type. URI attributes are held as
// strings, so they are read here too.
std::optional<std::string> ManagedObject::stringValue(std::string_view key) const {
  Value v = value(key);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

std::optional<fnd::Date> ManagedObject::dateValue(std::string_view key) const {
  Value v = value(key);
  if (auto t = std::get_if<fnd::Date>(&v)) return *t;
  return std::nullopt;
}

// Serves Binary and Transformable attributes alike, as both are held as bytes.
std::optional<Bytes> ManagedObject::dataValue(std::string_view key) const {
  Value v = value(key);
  if (auto b = std::get_if<Bytes>(&v)) return *b;
  return std::nullopt;
}

std::optional<fnd::UUID> ManagedObject::uuidValue(std::string_view key) const {
  Value v = value(key);
  if (auto u = std::get_if<fnd::UUID>(&v)) return *u;
  return std::nullopt;
}

// An empty optional stores nil; this holds for the three setters below as well.
void ManagedObject::setString(std::string_view key, const std::optional<std::string>& v) {
  setValue(key, v ? Value(*v) : Value());
}

void ManagedObject::setDate(std::string_view key, const std::optional<fnd::Date>& v) {
  setValue(key, v ? Value(*v) : Value());
}

void ManagedObject::setData(std::string_view key, const std::optional<Bytes>& v) {
  setValue(key, v ? Value(*v) : Value());
}

void ManagedObject::setUuid(std::string_view key, const std::optional<fnd::UUID>& v) {
  setValue(key, v ? Value(*v) : Value());
}

// A to-one relationship holds at most one ID, in slot 0. Null can mean that it is empty, that
// there is no context, or that the context gave no object for the ID.
std::shared_ptr<ManagedObject> ManagedObject::object(std::string_view key) const {
  std::lock_guard lock(*lock_);
  int r = relationshipIndexOrThrow(key, false);
  if (state_.relations[r].empty()) return nullptr;
  auto ctx = context_.lock();
  return ctx ? ctx->objectFor(state_.relations[r][0]) : nullptr;
}

// A null target clears the relationship. The checks come before setToOne(), so a refused target
// leaves the relationship as it was.
void ManagedObject::setObject(std::string_view key, const std::shared_ptr<ManagedObject>& target) {
  std::lock_guard lock(*lock_);
  int r = relationshipIndexOrThrow(key, false);
  auto ctx = contextOrThrow();
  if (target) ctx->checkSameContext(*target);
  // Entities are compared by address, so an entity of the same name from another model instance
  // does not match.
  if (target && &target->entity() != entity_->relationship(r).destination)
    throw CoreDataError(entity_->name() + "." + std::string(key) + " cannot hold a " +
                        target->entity().name());
  ctx->setToOne(*this, r, target.get());
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObject::objects(std::string_view key) const {
  std::lock_guard lock(*lock_);
  int r = relationshipIndexOrThrow(key, true);
  std::vector<std::shared_ptr<ManagedObject>> out;
  auto ctx = context_.lock();
  if (!ctx) return out;
  // Loading on first use changes the object's state, hence the const_cast in a const method. It
  // must come before the loop, which reads the IDs it fills in.
  ctx->ensureLoaded(const_cast<ManagedObject&>(*this), r);
  // IDs for which the context gives no object are skipped, so the result can be shorter than
  // objectCount().
  for (const auto& id : state_.relations[r])
    if (auto o = ctx->objectFor(id)) out.push_back(std::move(o));
  return out;
}

// Counts IDs without creating objects. With no context it counts the IDs already held, where
// objects() returns an empty list.
size_t ManagedObject::objectCount(std::string_view key) const {
  std::lock_guard lock(*lock_);
  int r = relationshipIndexOrThrow(key, true);
  if (auto ctx = context_.lock()) ctx->ensureLoaded(const_cast<ManagedObject&>(*this), r);
  return state_.relations[r].size();
}

// The target must not be null, unlike in setObject(), because it is dereferenced at once.
void ManagedObject::addObject(std::string_view key, const std::shared_ptr<ManagedObject>& target) {
  std::lock_guard lock(*lock_);
  int r = relationshipIndexOrThrow(key, true);
  auto ctx = contextOrThrow();
  ctx->checkSameContext(*target);
  if (&target->entity() != entity_->relationship(r).destination)
    throw CoreDataError(entity_->name() + "." + std::string(key) + " cannot hold a " +
                        target->entity().name());
  // No index is given, which leaves the position to the context.
  ctx->insertToMany(*this, r, *target, std::nullopt);
}

// Makes the same checks as addObject(). The index is passed on as it is, without comparing it to
// the current count.
void ManagedObject::insertObject(std::string_view key, const std::shared_ptr<ManagedObject>& target,
                                 size_t index) {
  std::lock_guard lock(*lock_);
  int r = relationshipIndexOrThrow(key, true);
  auto ctx = contextOrThrow();
  ctx->checkSameContext(*target);
  if (&target->entity() != entity_->relationship(r).destination)
    throw CoreDataError(entity_->name() + "." + std::string(key) + " cannot hold a " +
                        target->entity().name());
  ctx->insertToMany(*this, r, *target, index);
}

// The target must be non-null and in the same context. Its entity is not compared with the
// destination here, as it is when adding.
void ManagedObject::removeObject(std::string_view key,
                                 const std::shared_ptr<ManagedObject>& target) {
  std::lock_guard lock(*lock_);
  int r = relationshipIndexOrThrow(key, true);
  auto ctx = contextOrThrow();
  ctx->checkSameContext(*target);
  ctx->removeToMany(*this, r, *target);
}

}  // namespace cd
